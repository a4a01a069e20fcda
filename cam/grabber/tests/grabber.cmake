# The grabber's tests; those on a device run against the emulated interface,
# each on a loopback address of its own (127.0.104.x to 127.0.109.x).
qv_add_test(cam_grabber LABEL cam
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GrabberTest.cpp ${CMAKE_CURRENT_LIST_DIR}/GrabberDeviceTest.cpp
  LIBS QvCamLib NviEmulator QvCamTestSupport)

qv_add_test(cam_imagebuffer LABEL cam
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImageBufferTest.cpp
  LIBS QvCamLib)

qv_add_test(cam_grab LABEL cam
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GrabPathTest.cpp
  LIBS QvCamLib NviEmulator QvCamTestSupport)
