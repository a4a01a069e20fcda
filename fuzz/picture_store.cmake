# The picture control's image store (owned pictures from bitmap files, host
# frames in grey, colour and Bayer mode) on arbitrary bytes. It takes the
# control's widget-free part (core/); the control's window is not compiled.
if(TARGET PictorObjects)
  get_target_property(pictor_sources PictorObjects SOURCES)
  list(FILTER pictor_sources INCLUDE REGEX "^core/")
  qv_fuzz_subset(fuzz_pictor_core FROM PictorObjects FILES ${pictor_sources})
  qv_fuzz_target(picture_store
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PictureStoreFuzz.cpp
    LIBS fuzz_pictor_core)
endif()
