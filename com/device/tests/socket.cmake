# Tests of the exported UDP socket class.
qv_add_test(com_socket LABEL com
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SocketUDPTest.cpp
    ${QV_COM_TESTING}/FakeDriver.cpp
  LIBS QvComTestSupport QvComLibObjects)
