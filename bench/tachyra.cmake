# The main window's live mode against the bare grab loop on the same device:
# the emulated interfaces with camera 7500 run in child processes; the
# program binds libHpxGBit.so by name, as the main application does.
if(TARGET TachyraMain AND TARGET NviEmulator AND TARGET NviCamera)
  qv_benchmark(bench_tachyra_live
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TachyraLiveBench.cpp
    LIBS TachyraMain CamControlTesting TachyraServicesTesting QvComLib NviEmulator NviCamera)
  if(TARGET bench_tachyra_live)
    add_dependencies(bench_tachyra_live HpxGBit SerBridge DnrMutex Pictor)
    target_include_directories(bench_tachyra_live PRIVATE ${CMAKE_SOURCE_DIR}/gbit/tests)
  endif()
endif()

# The connection's time beside its fixed waits, and the window thread's
# longest stall while the camera is lost in live mode (the interface in a
# child process, stopped).
if(TARGET TachyraMain AND TARGET NviEmulator AND TARGET NviCamera)
  qv_benchmark(bench_tachyra_connect
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TachyraConnectBench.cpp
    LIBS TachyraMain CamControlTesting TachyraServicesTesting QvComLib NviEmulator NviCamera)
  if(TARGET bench_tachyra_connect)
    add_dependencies(bench_tachyra_connect HpxGBit SerBridge DnrMutex Pictor)
    target_include_directories(bench_tachyra_connect PRIVATE ${CMAKE_SOURCE_DIR}/gbit/tests)
  endif()
endif()
