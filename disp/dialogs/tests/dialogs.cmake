# The display windows offscreen: the Qt backend linked into the test (put in
# place through the display's test seam), so that the tests reach the
# windows' classes; the library loaded by name, with and without a
# QApplication.
qv_add_test(disp_window UI LABEL disp
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DisplayWindowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowMenusTest.cpp
  OWN_UNIT WindowMenusTest.cpp
  LIBS QvDispDialogsObjects)
if(TARGET disp_window)
  target_include_directories(disp_window PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../tests)
endif()

qv_add_test(disp_window_loader UI LABEL disp
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowLoaderTest.cpp
  LIBS QvDispExLib)
qv_add_test(disp_window_headless LABEL disp
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HeadlessOpenTest.cpp
  LIBS QvDispExLib)
if(TARGET disp_window_loader)
  add_dependencies(disp_window_loader QvDispDialogs)
  add_dependencies(disp_window_headless QvDispDialogs)
endif()

# The window's input rules without a window, on the memory device.
qv_add_test(disp_window_input LABEL disp
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowInputTest.cpp
  LIBS QvDispDialogsObjects QvDispTesting)
if(TARGET disp_window_input)
  target_include_directories(disp_window_input PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../tests)
endif()
