# Tests of the command protocol over UDP and through the driver, against the
# emulated interface (and the fake driver back-end).
qv_add_test(com_cmdlink LABEL com
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CmdLinkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DriverLinkTest.cpp
    ${QV_COM_TESTING}/FakeDriver.cpp
  LIBS QvComTestSupport QvComLibObjects NviEmulator)
