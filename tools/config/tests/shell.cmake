# The shell: application object, command line, profile, configuration file,
# main window, menus and their routing, Configure against the emulated
# interface on 127.0.150.x.
qv_add_test(tavrel_shell UI LABEL tavrel
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConfigurationFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainWindowTest.cpp
  LIBS TavrelTesting)
if(TARGET tavrel_shell)
  add_dependencies(tavrel_shell QvCamDialogs QvDispDialogs QvComDialogs)
endif()
