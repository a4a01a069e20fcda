# The widget-free parts of the control: image store, lookup table, info text.
# Window tests (for the fonts of the info text), on the control's objects.
qv_add_test(pictor_core_tests UI LABEL pictor
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BayerMethodsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BayerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlitTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplayLutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageStoreTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InfoTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ObjectsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlotsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableMapTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewTest.cpp
  LIBS PictorObjects)
