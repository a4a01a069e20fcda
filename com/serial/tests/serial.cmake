# Serial ports of the device, the answer queues and the host COM-port bridge.
qv_add_test(com_serial_units LABEL com
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SerialPortSettingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostSerialPortTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerQueueTest.cpp
  LIBS QvComLibObjects)

# The device-level tests need the device operations and the emulator.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../QvDeviceSerial.cpp)
  qv_add_test(com_serial_device LABEL com
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceSerialTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FakeDriver.cpp
    LIBS QvComLibObjects NviEmulator)

  qv_add_test(com_serial_bridge LABEL com
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BridgeTest.cpp
    LIBS QvComLibObjects NviEmulator)
endif()
