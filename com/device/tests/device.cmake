# Tests of the device object against the emulated interface: connection,
# state machine, registers, resets, I2C, callbacks and host PC interrupts.
qv_add_test(com_device LABEL com
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DeviceConnectTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceRegistersTest.cpp
    ${QV_COM_TESTING}/FakeDriver.cpp
  LIBS QvComTestSupport QvComLibObjects NviEmulator)
