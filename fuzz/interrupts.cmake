# The interrupt link and the device's interrupt handlers on arbitrary
# datagrams from the emulated interface's interrupt port.
if(TARGET QvComLibObjects AND TARGET NviEmulator)
  qv_fuzz_target(interrupts
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/InterruptsFuzz.cpp
    LIBS QvComLibObjects NviEmulator)
endif()
