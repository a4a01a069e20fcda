# HpxGBit's live grab loop against the camera library's own: the emulated
# interfaces run in a child process; this program links libHpxGBit.so and
# the shared camera and device libraries, as a caller does.
if(TARGET HpxGBit AND TARGET NviEmulator)
  qv_benchmark(bench_hpxgbit_grab
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HpxGBitGrabBench.cpp
    LIBS HpxGBit NviEmulator)
endif()
