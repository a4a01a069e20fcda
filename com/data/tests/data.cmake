# Image data path: memory managers, buffers, the data receiver, data links and
# the device's data-channel operations.
qv_add_test(com_data_receiver LABEL com
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataReceiverTest.cpp
  LIBS QvComTestSupport QvComLibObjects)

qv_add_test(com_data_buffer LABEL com
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BufferTest.cpp ${CMAKE_CURRENT_LIST_DIR}/HighMemoryTest.cpp
  LIBS QvComTestSupport QvComLibObjects)

qv_add_test(com_data_links LABEL com
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataLinkTest.cpp ${QV_COM_TESTING}/FakeDriver.cpp
  LIBS QvComTestSupport QvComLibObjects NviEmulator)

qv_add_test(com_data_device LABEL com
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceDataTest.cpp
  LIBS QvComTestSupport QvComLibObjects NviEmulator)

# The packet ring of the UDP data link, on loopback.
qv_add_test(com_data_ring LABEL com
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PacketRingTest.cpp
  LIBS QvComTestSupport QvComLibObjects)
