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
