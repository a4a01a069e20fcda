# The picture control's speed beside OpenCV in the same run: the display fill
# of a frame of unchanged geometry, the Bayer fill, the histogram plots and
# the paint (beside Qt's own paint and OpenCV's demosaicing).
# Built only where OpenCV is installed.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(NOT OpenCV_FOUND OR NOT TARGET PictorObjects)
  return()
endif()
# Those beside OpenCV.
foreach(bench Fill Bayer Histogram)
  string(TOLOWER ${bench} name)
  qv_benchmark(bench_pictor_${name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/Pictor${bench}Bench.cpp
    LIBS PictorObjects ${OpenCV_LIBS})
  if(TARGET bench_pictor_${name})
    target_include_directories(bench_pictor_${name} PRIVATE ${OpenCV_INCLUDE_DIRS}
      ${CMAKE_SOURCE_DIR}/controls/picture/tests)
  endif()
endforeach()

qv_benchmark(bench_pictor_paint
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PictorPaintBench.cpp
  LIBS PictorObjects ${OpenCV_LIBS})
if(TARGET bench_pictor_paint)
  target_include_directories(bench_pictor_paint PRIVATE ${OpenCV_INCLUDE_DIRS}
    ${CMAKE_SOURCE_DIR}/controls/picture/tests)
endif()

qv_benchmark(bench_pictor_bmp
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PictorBmpBench.cpp
  LIBS PictorObjects)
