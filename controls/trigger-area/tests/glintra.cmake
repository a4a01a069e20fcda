# The control's logic on a headless surface, its widgets offscreen and its
# interface as a meta-object, on the control's objects.
qv_add_test(glintra_tests UI LABEL controls
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GlintraModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlintraValuesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlintraControlTest.cpp
  LIBS GlintraControlObjects)

# The component factory makes the control from its library by id; this test
# links none of the control, so that the one loaded is the only copy.
qv_add_test(glintra_factory_tests UI LABEL controls
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GlintraFactoryTest.cpp
  LIBS QvComponentFactory GlintraControlTypes)
if(TARGET glintra_factory_tests)
  add_dependencies(glintra_factory_tests GlintraControl)
endif()
