# Converter throughput of QvImgLib (Mpixel/s on full-HD frames, one thread).
if(TARGET QvImgLib)
  qv_benchmark(img_converters
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/img_converters.cpp
    LIBS QvImgLib)
endif()
