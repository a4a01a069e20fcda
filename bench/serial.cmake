# Serial tunnelling through the emulated interface on loopback: UART echo
# with interrupts and by polling, and USRT transfers in chunks.
if(NOT TARGET QvComLib OR NOT TARGET NviEmulator)
  return()
endif()
qv_benchmark(bench_serial
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SerialBench.cpp
  LIBS QvComLib NviEmulator)
