# The camera model's tests, against the emulated interface on loopback.
qv_add_test(cam_limits LABEL cam
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CameraLimitsTest.cpp
  LIBS QvCamLib)

qv_add_test(cam_model LABEL cam
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CameraModelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraParametersTest.cpp
  LIBS QvCamLib NviEmulator QvCamTestSupport)
