# The picture control's image store (owned pictures from bitmap files, host
# frames in grey, colour and Bayer mode) on arbitrary bytes.
if(TARGET PictorObjects)
  qv_fuzz_target(picture_store
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PictureStoreFuzz.cpp
    LIBS PictorObjects)
endif()
