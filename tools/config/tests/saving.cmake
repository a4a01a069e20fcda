# Frame saving: the bitmap files against Python and Qt's reader, and the
# Acquisition page's saves against the emulated interface on 127.0.157.x.
qv_add_test(tavrel_saving UI LABEL tavrel
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SavingTest.cpp
  LIBS TavrelTesting)
if(TARGET tavrel_saving)
  add_dependencies(tavrel_saving QvCamDialogs QvDispDialogs QvComDialogs)
endif()

# Movies: the writer's files against ffprobe and an ffmpeg decode, the
# library's calls through a recording stand-in, the movie selection dialog,
# and the page's movie saves against the emulated interface on 127.0.158.x.
qv_add_test(tavrel_movie UI LABEL tavrel
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MovieTest.cpp
  LIBS TavrelTesting QvAviTestSupport)
if(TARGET tavrel_movie)
  add_dependencies(tavrel_movie QvCamDialogs QvDispDialogs QvComDialogs QvAviDialogs)
endif()

# The compressor choice without a QApplication.
qv_add_test(tavrel_movie_headless LABEL tavrel
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MovieChoiceHeadlessTest.cpp
  LIBS TavrelCore)
if(TARGET tavrel_movie_headless)
  add_dependencies(tavrel_movie_headless QvAviDialogs)
endif()
