# The external program page (launching a probe program that reports its
# arguments, folder and descriptors), the about box with its file versions,
# and the launch rules without windows.
add_executable(tavrel_launch_probe ${CMAKE_CURRENT_LIST_DIR}/LaunchProbe.cpp)
qv_add_test(tavrel_external UI LABEL tavrel
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ExternalProgramTest.cpp
  LIBS TavrelTesting)
if(TARGET tavrel_external)
  add_dependencies(tavrel_external tavrel_launch_probe QvCamDialogs QvDispDialogs QvComDialogs)
  target_compile_definitions(tavrel_external PRIVATE QV_TEST_PROJECT_VERSION="${PROJECT_VERSION}"
                             TAVREL_PROBE="$<TARGET_FILE:tavrel_launch_probe>"
                             QV_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
endif()
