qv_add_test(emulator_camera_tests LABEL emulator
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EmuCameraParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmuCameraTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmuCameraMemoryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmuCameraFaultTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmuCameraTransportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmuCameraTapTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmuCameraDownloadTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmuCameraStoreTest.cpp
  LIBS NviCamera dl QvPlatformTesting)
if(TARGET emulator_camera_tests)
  target_include_directories(emulator_camera_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../tests)
endif()
if(TARGET emulator_camera_tests)
  add_dependencies(emulator_camera_tests clseremu camera-emulator nvi-emulator)
  target_compile_definitions(emulator_camera_tests PRIVATE
    CLSEREMU_PATH="$<TARGET_FILE:clseremu>"
    CAMERA_EMULATOR_PATH="$<TARGET_FILE:camera-emulator>"
    NVI_EMULATOR_PATH="$<TARGET_FILE:nvi-emulator>")
endif()
