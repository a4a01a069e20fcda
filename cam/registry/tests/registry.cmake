# The registry's fixture plug-ins, built into a folder of their own; each
# test copies them, under the names it needs, into a software root of its
# own. Each test case runs in a process of its own, so every one of them sees
# the first registry construction of its process.
if(QV_TESTS)
  set(cam_test_plugins_dir ${CMAKE_BINARY_DIR}/cam_test_plugins)
  function(cam_test_plugin target type id)
    add_library(${target} MODULE ${CMAKE_CURRENT_LIST_DIR}/plugins/TestPlugin.cpp)
    target_link_libraries(${target} PRIVATE QvCamLib)
    target_compile_definitions(${target} PRIVATE PLUGIN_TYPE_NAME="${type}" PLUGIN_CAMERA_ID=${id} ${ARGN})
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${cam_test_plugins_dir})
  endfunction()
  cam_test_plugin(QvCamTestGood "Test Plugin Camera" 0x4100 PLUGIN_VENDOR=QV_CAMERA_LIBRARY_VENDOR_ID)
  cam_test_plugin(QvCamTestForeign "Foreign Camera" 0x4101 PLUGIN_VENDOR=0x12345678u)
  # Its release leaves it mapped without running its destructors, so that
  # its registrations go only if the registry removes them itself.
  target_link_options(QvCamTestForeign PRIVATE -Wl,-z,nodelete)
  cam_test_plugin(QvCamTestNoExport "Unexported Camera" 0x4102)
  cam_test_plugin(QvCamTestExcluded "Excluded Camera" 0x4103 PLUGIN_VENDOR=QV_CAMERA_LIBRARY_VENDOR_ID)

  qv_add_test(cam_registry LABEL cam
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CameraRegistryTest.cpp
    LIBS QvCamLib NviEmulator QvCamTestSupport)
  add_dependencies(cam_registry QvCamTestGood QvCamTestForeign QvCamTestNoExport QvCamTestExcluded)
  target_compile_definitions(cam_registry PRIVATE QV_TEST_PLUGIN_DIR="${cam_test_plugins_dir}")
endif()
