# Tests of device discovery, IP assignment, and the device names and
# information files.
qv_add_test(com_discovery LABEL com
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DiscoveryTest.cpp
    ${QV_COM_TESTING}/FakeDriver.cpp
  LIBS QvComTestSupport QvComLibObjects NviEmulator)
