# Tests of the interrupt links against the emulated interface.
qv_add_test(com_intlink LABEL com
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/IntLinkTest.cpp
    ${QV_COM_TESTING}/FakeDriver.cpp
  LIBS QvComTestSupport QvComLibObjects NviEmulator)
