# Serial ports of the device, the answer queues and the host COM-port bridge.
qv_add_test(com_serial_units LABEL com
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SerialPortSettingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerQueueTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BridgeActivityTest.cpp
  LIBS QvComTestSupport QvComLibObjects)

# The device-level tests against the emulator.
qv_add_test(com_serial_device LABEL com
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceSerialTest.cpp ${QV_COM_TESTING}/FakeDriver.cpp
  LIBS QvComTestSupport QvComLibObjects NviEmulator)

qv_add_test(com_serial_bridge LABEL com
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BridgeTest.cpp ${QV_COM_TESTING}/FakeDriver.cpp
  LIBS QvComTestSupport QvComLibObjects NviEmulator)
