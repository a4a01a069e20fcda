# The configuration dialog's sheet and page models, without windows, against
# the emulated interface on 127.0.115.x to 127.0.119.x and 127.2.x.y.
qv_add_test(cam_dialog_model LABEL cam
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialogFrameworkTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PropertiesPageTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/GpioDescriptionTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraLinkDialogTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FreeFormPageTest.cpp
  OWN_UNIT FreeFormPageTest.cpp GpioDescriptionTest.cpp
  LIBS QvCamLibObjects NviEmulator QvCamTestSupport)
if(TARGET cam_dialog_model)
  target_include_directories(cam_dialog_model PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
