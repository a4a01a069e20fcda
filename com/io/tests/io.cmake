# Tests of the I/O blocks: the look-up-table expression parser, and the GPIO,
# look-up-table, pulse-generator, debouncer, rescaler, delayer, counter and
# timestamp operations of the device against the emulator.
qv_add_test(com_lut_parser LABEL com
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LutParserTest.cpp
  LIBS QvComLib)

qv_add_test(com_io_registers LABEL com
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/IoRegistersTest.cpp
  LIBS QvComTestSupport QvComLibObjects)

# The device operations against the emulator.
qv_add_test(com_io_device LABEL com
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceIoTest.cpp
  LIBS QvComTestSupport QvComLibObjects NviEmulator)
