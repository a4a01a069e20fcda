# Tests of the device finder dialogs: the rules without widgets and the
# dialogs offscreen against emulated devices on 127.0.51.N (one program that
# links the dialogs' and the device library's objects, so that both share one
# copy of the library's test seams); and SelectDevice loading the dialogs'
# library by name, with and without a QApplication.
qv_add_test(com_dialogs UI LABEL com
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DeviceFinderRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceFinderDialogTest.cpp
    ${QV_COM_TESTING}/FakeDriver.cpp
  LIBS QvComDialogsObjects QvComLibObjects QvComTestSupport NviEmulator)
qv_add_test(com_dialogs_loader UI LABEL com
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialogLoaderTest.cpp
  LIBS QvComLib)
qv_add_test(com_dialogs_headless LABEL com
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HeadlessSelectDeviceTest.cpp
  LIBS QvComLib)
if(TARGET com_dialogs_loader)
  add_dependencies(com_dialogs_loader QvComDialogs)
  add_dependencies(com_dialogs_headless QvComDialogs)
endif()
