# Tests of the device configuration list, its cursor, validation and XML form.
qv_add_test(com_config LABEL com
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/ConfigTest.cpp
  LIBS QvComLibObjects)
