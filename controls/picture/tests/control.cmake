# The control: its interface as a meta-object, errors, persistence, sources;
# the window tests of its view and about box. On the control's objects.
qv_add_test(pictor_control_tests UI LABEL pictor
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ControlInterfaceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlMouseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlSourceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesTest.cpp
  LIBS PictorObjects QvComponentFactory)
if(TARGET pictor_control_tests)
  target_compile_definitions(pictor_control_tests PRIVATE PICTOR_BMP_FIELDS="${CMAKE_CURRENT_LIST_DIR}/bmp_fields.py")
endif()

# The component factory makes the control from its library by id; this test
# links none of the control, so that the one loaded is the only copy.
qv_add_test(pictor_factory_tests UI LABEL pictor
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlFactoryTest.cpp
  LIBS QvComponentFactory)
if(TARGET pictor_factory_tests)
  add_dependencies(pictor_factory_tests Pictor)
endif()
