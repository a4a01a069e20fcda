# The command lines of the main program and of the configuration program,
# each built from its own parser's source.
if(TARGET TachyraServices)
  qv_fuzz_target(command_lines
    SOURCES
      ${CMAKE_CURRENT_SOURCE_DIR}/CommandLinesFuzz.cpp
      ${CMAKE_SOURCE_DIR}/app/main/startup/CommandLine.cpp
      ${CMAKE_SOURCE_DIR}/tools/config/app/QvCommandLine.cpp
    LIBS TachyraServices Qt6::Core)
  target_include_directories(fuzz_command_lines PRIVATE ${CMAKE_SOURCE_DIR}/app/main ${CMAKE_SOURCE_DIR}/tools/config/app)
endif()
