# recstream_bench: writes a large record file through the flat writer
# interface and compares the rate with fio on the same file system (fio is
# looked for on PATH; install the Debian package fio to get the ratio).
qv_benchmark(recstream_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recstream_bench.cpp
  LIBS RecStream QvPlatform)
