# Converter throughput of QvImgLib (Mpixel/s on full-HD frames, one thread).
if(TARGET QvImgLib)
  qv_benchmark(bench_img_converters
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImgConvertersBench.cpp
    LIBS QvImgLib)
endif()
