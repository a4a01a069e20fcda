# The Camera Link and LVDS cameras and their extensions, against the emulated
# interface on loopback.
qv_add_test(cam_cameralink LABEL cam
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CameraLinkTest.cpp
  LIBS QvCamLib NviEmulator QvCamTestSupport)
