# The picture control's speed beside OpenCV in the same run: the display fill
# of a frame of unchanged geometry, the Bayer fill and the histogram plots.
# Built only where OpenCV is installed.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(NOT OpenCV_FOUND OR NOT TARGET PictorObjects)
  return()
endif()
qv_benchmark(bench_pictor_fill
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PictorFillBench.cpp
  LIBS PictorObjects ${OpenCV_LIBS})
if(TARGET bench_pictor_fill)
  target_include_directories(bench_pictor_fill PRIVATE ${OpenCV_INCLUDE_DIRS})
endif()

qv_benchmark(bench_pictor_paint
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PictorPaintBench.cpp
  LIBS PictorObjects)

qv_benchmark(bench_pictor_bayer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PictorBayerBench.cpp
  LIBS PictorObjects ${OpenCV_LIBS})
if(TARGET bench_pictor_bayer)
  target_include_directories(bench_pictor_bayer PRIVATE ${OpenCV_INCLUDE_DIRS})
endif()

qv_benchmark(bench_pictor_bmp
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PictorBmpBench.cpp
  LIBS PictorObjects)

qv_benchmark(bench_pictor_histogram
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PictorHistogramBench.cpp
  LIBS PictorObjects ${OpenCV_LIBS})
if(TARGET bench_pictor_histogram)
  target_include_directories(bench_pictor_histogram PRIVATE ${OpenCV_INCLUDE_DIRS})
endif()
