qv_add_test(emulator_discovery_tests LABEL emulator
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmuDiscoveryTest.cpp
  LIBS NviEmulator QvPlatformTesting)
