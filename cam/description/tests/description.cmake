# The camera description; the golden files are written by hand.
qv_add_test(cam_description LABEL cam
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CameraDescriptionTest.cpp
  LIBS QvCamLib NviEmulator QvCamTestSupport)
if(TARGET cam_description)
  target_compile_definitions(cam_description PRIVATE QV_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden")
endif()
