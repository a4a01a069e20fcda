qv_add_test(emulator_data_tests LABEL emulator
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmuDataTest.cpp
  LIBS NviEmulator QvPlatformTesting)
