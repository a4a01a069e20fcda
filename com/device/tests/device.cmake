# Tests of the device object against the emulated interface: connection,
# state machine, registers, resets, I2C, callbacks and host PC interrupts.
qv_add_test(com_device LABEL com
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/DeviceConnectTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/DeviceRegistersTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/FakeDriver.cpp
  LIBS QvComLibObjects NviEmulator)
