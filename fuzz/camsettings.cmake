# The camera control's reader of camera settings files.
if(TARGET CamControl)
  qv_fuzz_target(camera_settings
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CamSettingsFuzz.cpp
    LIBS CamControl)
endif()
