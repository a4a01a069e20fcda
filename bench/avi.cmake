# bench_avi_save: frames through libAVI2LIB.so against the ffmpeg program
# writing the same raw frames from a pipe (Debian package ffmpeg).
if(TARGET AVI2LIB)
  qv_benchmark(bench_avi_save
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AviSaveBench.cpp
    LIBS AVI2LIB QvAvi)
endif()
