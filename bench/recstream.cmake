# bench_recstream: writes a large record file through the flat writer
# interface and compares the rate with fio on the same file system (fio is
# looked for on PATH; install the Debian package fio to get the ratio).
qv_benchmark(bench_recstream
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecStreamBench.cpp
  LIBS RecStream QvPlatform)
