# Tests of the command protocol over UDP and through the driver, against the
# emulated interface (and the fake driver back-end).
qv_add_test(com_cmdlink LABEL com
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/CmdLinkTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/DriverLinkTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/FakeDriver.cpp
  LIBS QvComLibObjects NviEmulator)
