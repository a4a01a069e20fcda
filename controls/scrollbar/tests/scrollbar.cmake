# The scroll bar's logic, its widget offscreen and its interface as a
# meta-object, on the control's objects.
qv_add_test(scrollbar_tests UI LABEL controls
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ScrollBarModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScrollBarControlTest.cpp
  LIBS ScrollBarDnrObjects)

# The component factory makes the control from its library by id; this test
# links none of the control, so that the one loaded is the only copy.
qv_add_test(scrollbar_factory_tests UI LABEL controls
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScrollBarFactoryTest.cpp
  LIBS QvComponentFactory)
if(TARGET scrollbar_factory_tests)
  add_dependencies(scrollbar_factory_tests ScrollBarDnr)
endif()
