# The command link's answer checks and the address-text readers.
qv_fuzz_target(cmd_answers
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/CmdAnswersFuzz.cpp
    ${CMAKE_SOURCE_DIR}/com/links/CmdLink.cpp
    ${CMAKE_SOURCE_DIR}/com/links/CommandHeader.cpp
    ${CMAKE_SOURCE_DIR}/utils/QvErrorInfo.cpp
  LIBS QvPlatform)
target_include_directories(fuzz_cmd_answers PRIVATE $<TARGET_PROPERTY:QvComLibObjects,INTERFACE_INCLUDE_DIRECTORIES> ${CMAKE_SOURCE_DIR}/utils)

if(TARGET QvComLibObjects)
  qv_fuzz_target(address_texts
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AddressTextFuzz.cpp
    LIBS QvComLibObjects)
endif()
