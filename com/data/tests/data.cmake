# Image data path: memory managers, buffers, the data receiver, data links and
# the device's data-channel operations.
qv_add_test(com_data_receiver LABEL com
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/DataReceiverTest.cpp
  LIBS QvComLibObjects)

qv_add_test(com_data_buffer LABEL com
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/BufferTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/HighMemoryTest.cpp
  LIBS QvComLibObjects)

qv_add_test(com_data_links LABEL com
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/DataLinkTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/FakeDriver.cpp
  LIBS QvComLibObjects NviEmulator)

qv_add_test(com_data_device LABEL com
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/DeviceDataTest.cpp
  LIBS QvComLibObjects NviEmulator)
