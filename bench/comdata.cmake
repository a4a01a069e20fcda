# Receive path of the image data: the emulated interface streams images over
# loopback to a UDP data link and a QvBuffer (same process), paced at gigabit
# line rate or as fast as it can send, with and without seeded packet loss.
if(TARGET QvComLibObjects AND TARGET NviEmulator)
  qv_benchmark(bench_comdata_receive
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComDataReceiveBench.cpp
    LIBS QvComLibObjects NviEmulator)
endif()
