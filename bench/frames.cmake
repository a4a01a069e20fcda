# The frame read-out's gamma beside OpenCV in the same run: the table
# applied to 1280 x 1024 frames, and the expansion of compressed frames
# followed by the gamma. Built only where OpenCV is installed.
find_package(OpenCV QUIET COMPONENTS core)
if(NOT OpenCV_FOUND OR NOT TARGET TachyraFrames OR NOT TARGET RecStream)
  return()
endif()
qv_benchmark(bench_frames_gamma
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FramesGammaBench.cpp
  LIBS TachyraFrames RecStream ${OpenCV_LIBS})
if(TARGET bench_frames_gamma)
  target_include_directories(bench_frames_gamma PRIVATE ${OpenCV_INCLUDE_DIRS} ${CMAKE_CURRENT_LIST_DIR})
endif()
