# The display library's tests without Qt: the memory device and window of
# disp/testing stand in for the display window library.
qv_add_test(disp_layout LABEL disp
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DisplayLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplayOpenTest.cpp
  LIBS QvDispTesting)

# The placement arithmetic, which the library does not export.
qv_add_test(disp_placement LABEL disp
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlacementTest.cpp
  LIBS QvDispExLibObjects)

# The display path and the display threads.
qv_add_test(disp_path LABEL disp
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DisplayPathTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplayThreadTest.cpp
  OWN_UNIT DisplayThreadTest.cpp
  LIBS QvDispTesting)

# End to end against the emulated interface on 127.0.190.x (its target is
# made in a later folder; targets are linked by name).
qv_add_test(disp_grab LABEL disp
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DisplayGrabTest.cpp
  LIBS QvDispTesting NviEmulator)
