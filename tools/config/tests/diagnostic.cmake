# The diagnostic run: its classification and report without windows, the
# Diagnostic page and its list dialogs offscreen, and a run against the
# emulated interface on 127.0.154.x.
qv_add_test(tavrel_diagnostic UI LABEL tavrel
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DiagnosticStatisticsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DiagnosticPageTest.cpp
  LIBS TavrelTesting
  ENVIRONMENT TAVREL_TEST_DATA=${CMAKE_CURRENT_LIST_DIR}/data)
if(TARGET tavrel_diagnostic)
  add_dependencies(tavrel_diagnostic QvCamDialogs QvDispDialogs QvComDialogs)
endif()
