# Tests of the interrupt links against the emulated interface.
qv_add_test(com_intlink LABEL com
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/IntLinkTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/FakeDriver.cpp
  LIBS QvComLibObjects NviEmulator)
