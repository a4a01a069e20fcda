# The Acquisition page and its statistics: the texts' builder, the filter
# values, and the page against the emulated interface on 127.0.153.x (with
# the display on the memory device, and once in its Qt window), also with
# the emulated camera on the interface's serial port and data channel.
qv_add_test(tavrel_acquisition UI LABEL tavrel
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AcquisitionRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AcquisitionPageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CameraAcquisitionTest.cpp
  OWN_UNIT CameraAcquisitionTest.cpp
  LIBS TavrelTesting NviCamera)
if(TARGET tavrel_acquisition)
  add_dependencies(tavrel_acquisition QvCamDialogs QvDispDialogs QvComDialogs)
endif()

# Its flow throttle, signal generator and colour adjustment dialogs: their
# arithmetic and texts, and the dialogs against the emulated interface on
# 127.0.155.x.
qv_add_test(tavrel_acquisition_dialogs UI LABEL tavrel
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FlowThrottleRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AcquisitionDialogsTest.cpp
  LIBS TavrelTesting)
if(TARGET tavrel_acquisition_dialogs)
  add_dependencies(tavrel_acquisition_dialogs QvCamDialogs QvDispDialogs QvComDialogs)
endif()
