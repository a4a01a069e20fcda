# Tests of the I/O blocks: the look-up-table expression parser, and the GPIO,
# look-up-table, pulse-generator, debouncer, rescaler, delayer, counter and
# timestamp operations of the device against the emulator.
qv_add_test(com_lut_parser LABEL com
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/LutParserTest.cpp
  LIBS QvComLib)

qv_add_test(com_io_registers LABEL com
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/IoRegistersTest.cpp
  LIBS QvComLibObjects)

# The device operations against the emulator, once the device core is there.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/QvDeviceIO.cpp AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/QvDevice.cpp)
  qv_add_test(com_io_device LABEL com
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/DeviceIoTest.cpp
    LIBS QvComLibObjects NviEmulator)
endif()
