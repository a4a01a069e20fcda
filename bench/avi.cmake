# bench_avi_save: frames through libAVI2LIB.so against libavformat and
# libavcodec used directly and against the ffmpeg program writing the same
# raw frames from a pipe (Debian package ffmpeg).
if(TARGET AVI2LIB)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(AVI_BENCH_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
  qv_benchmark(bench_avi_save
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AviSaveBench.cpp
    LIBS AVI2LIB QvAvi PkgConfig::AVI_BENCH_FFMPEG)
endif()
