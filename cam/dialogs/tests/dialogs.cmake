# The camera library's windows offscreen, against the emulated interface on
# 127.0.115.50 and up to 127.0.121.x: one program that links the dialogs' and
# the camera library's objects, so that both share one copy of the library's
# test seams.
qv_add_test(cam_dialogs UI LABEL cam
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ConfigurationSheetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SelectionDialogTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PropertiesPageViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GrabberImagePagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockPagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GpioTerminalPagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CameraLinkPageTest.cpp
  LIBS QvCamDialogsObjects QvCamLibObjects NviEmulator QvCamTestSupport)
if(TARGET cam_dialogs)
  target_include_directories(cam_dialogs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../pages/tests)
endif()

# ShowDialog and SelectCamera loading the dialogs' library by name, with and
# without a QApplication.
qv_add_test(cam_dialogs_loader UI LABEL cam
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialogLoaderTest.cpp
  LIBS QvCamLib)
qv_add_test(cam_dialogs_headless LABEL cam
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HeadlessDialogTest.cpp
  LIBS QvCamLib NviEmulator QvCamTestSupport)
if(TARGET cam_dialogs_loader)
  add_dependencies(cam_dialogs_loader QvCamDialogs)
  add_dependencies(cam_dialogs_headless QvCamDialogs)
  target_include_directories(cam_dialogs_headless PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../pages/tests)
endif()
