# Bayer demosaicing speed: the QvImgLib converters and DnrBayerFilter on
# 1920 x 1080 frames, one thread, beside OpenCV's bilinear demosaicing. Built
# only where OpenCV is installed (it is used by this program alone).
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(NOT OpenCV_FOUND OR NOT TARGET QvImgLib OR NOT TARGET DnrBayerFilter)
  return()
endif()
qv_benchmark(bench_bayer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BayerBench.cpp
  LIBS QvImgLib DnrBayerFilter ${OpenCV_LIBS})
if(TARGET bench_bayer)
  target_include_directories(bench_bayer PRIVATE ${OpenCV_INCLUDE_DIRS})
endif()
