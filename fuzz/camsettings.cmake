# The main window's reader of camera settings files.
if(TARGET TachyraMain)
  qv_fuzz_target(camera_settings
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CamSettingsFuzz.cpp
    LIBS TachyraMain)
endif()
