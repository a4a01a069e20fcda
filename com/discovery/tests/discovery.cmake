# Tests of device discovery, IP assignment, the device names and information
# files, and the exported UDP socket class.
qv_add_test(com_discovery LABEL com
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/DiscoveryTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/FakeDriver.cpp
  LIBS QvComLibObjects NviEmulator)
qv_add_test(com_socket LABEL com
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/SocketUDPTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/FakeDriver.cpp
  LIBS QvComLibObjects)
