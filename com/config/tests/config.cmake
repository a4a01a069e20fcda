# Tests of the device configuration list, its cursor, validation and XML form.
qv_add_test(com_config LABEL com
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConfigTest.cpp
  LIBS QvComTestSupport QvComLibObjects)
