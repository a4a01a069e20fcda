# Serial ports of the device, the answer queues and the host COM-port bridge.
qv_add_test(com_serial_units LABEL com
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SerialPortSettingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostSerialPortTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerQueueTest.cpp
  LIBS QvComLibObjects)
