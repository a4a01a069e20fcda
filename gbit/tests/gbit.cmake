# HpxGBit's tests. The white-box ones take the library's objects (and reach
# its test-only settings); the export tests load libHpxGBit.so as a caller
# does. Emulated interfaces on 127.0.0.10 to 127.0.0.99: the scripted host
# adapter lies on 127.0.0.1/24.
qv_add_test(hpxgbit_profile LABEL gbit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProfileTest.cpp
  LIBS HpxGBitObjects)

qv_add_test(hpxgbit_open LABEL gbit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OpenGrabTest.cpp ${CMAKE_SOURCE_DIR}/com/testing/FakeDriver.cpp
  LIBS HpxGBitObjects NviEmulator QvComTestSupport QvPlatformTesting
  TIMEOUT 240)

qv_add_test(hpxgbit_serial_params LABEL gbit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SerialParamsTest.cpp
  LIBS HpxGBitObjects NviEmulator QvComTestSupport QvPlatformTesting
  TIMEOUT 240)

qv_add_test(hpxgbit_exports LABEL gbit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExportsTest.cpp
  LIBS HpxGBit SerBridge NviEmulator QvPlatformTesting
  TIMEOUT 120)

# libHpxGBit.so loaded by name while the program runs (dlopen, and SerBridge's
# "HpxGBit.DLL"): the program links the device library, never HpxGBit.
qv_add_test(hpxgbit_load_by_name LABEL gbit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoadByNameTest.cpp
  LIBS QvComLib SerBridge NviEmulator QvPlatformTesting ${CMAKE_DL_LIBS}
  TIMEOUT 90)
if(TARGET hpxgbit_load_by_name)
  add_dependencies(hpxgbit_load_by_name HpxGBit)
  target_include_directories(hpxgbit_load_by_name PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
endif()
