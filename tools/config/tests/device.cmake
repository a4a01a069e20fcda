# The Device page and the time-out calculator: their rules without windows,
# the page and the dialog offscreen, Detect against the emulated interface on
# 127.0.151.x.
qv_add_test(tavrel_device UI LABEL tavrel
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DeviceRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DevicePageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimeoutDialogTest.cpp
  OWN_UNIT TimeoutDialogTest.cpp
  LIBS TavrelTesting)
if(TARGET tavrel_device)
  add_dependencies(tavrel_device QvCamDialogs QvDispDialogs QvComDialogs)
endif()
