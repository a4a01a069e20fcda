# The waitable objects: a signal handed to a sleeping thread and back, against
# a bare condition variable.
if(TARGET QvUtilsLib)
  qv_benchmark(bench_wake
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WakeBench.cpp
    LIBS QvUtilsLib)
endif()
