qv_add_test(emulator_core_tests LABEL emulator
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmuDeviceTest.cpp
  LIBS NviEmulator QvPlatformTesting)
