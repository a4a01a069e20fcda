# The camera control's readers of the camera's answers.
if(TARGET CamControl)
  qv_fuzz_target(camera_replies
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CameraRepliesFuzz.cpp
    LIBS CamControl)
endif()
