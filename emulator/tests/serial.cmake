qv_add_test(emulator_serial_tests LABEL emulator
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmuSerialTest.cpp
  LIBS NviEmulator QvPlatformTesting)
