qv_add_test(emulator_io_tests LABEL emulator
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmuIoTest.cpp
  LIBS NviEmulator QvPlatformTesting)
