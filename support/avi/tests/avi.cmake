# Tests of the AVI library: every file is read by ffprobe, decoded by ffmpeg
# and walked by tests/avi_walk.py (Python struct).
if(NOT QV_TESTS)
  return()
endif()
set(avi_tests ${CMAKE_CURRENT_LIST_DIR})

add_library(QvAviTestSupport STATIC ${avi_tests}/AviTestSupport.cpp)
target_include_directories(QvAviTestSupport PUBLIC ${avi_tests} ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/avi2lib)
target_link_libraries(QvAviTestSupport PUBLIC QvAvi QvPlatform Qt6::Core)
target_compile_definitions(QvAviTestSupport PRIVATE AVI_WALK_SCRIPT="${avi_tests}/avi_walk.py")

qv_add_test(avi_tests LABEL avi
  SOURCES ${avi_tests}/Avi2LibTest.cpp ${avi_tests}/AviFileTest.cpp ${avi_tests}/CompressorCatalogueTest.cpp
    ${avi_tests}/FileOutputTest.cpp
  LIBS AVI2LIB QvAvi QvAviTestSupport PkgConfig::FFMPEG)

# 1,800 frames of 1280 x 1024 (2.4 GB) on /dev/shm or the build folder.
qv_add_test(avi_large_tests LABEL avi
  SOURCES ${avi_tests}/AviLargeTest.cpp
  LIBS AVI2LIB QvAviTestSupport
  TIMEOUT 600)

# The choice window, loaded by name beside the library.
qv_add_test(avi_dialog_tests UI LABEL avi
  SOURCES ${avi_tests}/CompressorChoiceUiTest.cpp
  LIBS AVI2LIB QvAviTestSupport)
if(TARGET avi_dialog_tests)
  add_dependencies(avi_dialog_tests QvAviDialogs)
endif()
