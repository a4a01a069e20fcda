# The serial-port settings texts, built from their own sources.
qv_fuzz_target(serial_settings
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/SerialSettingsFuzz.cpp
    ${CMAKE_SOURCE_DIR}/com/serial/SerialPortSettings.cpp
    ${CMAKE_SOURCE_DIR}/utils/QvErrorInfo.cpp
  LIBS QvPlatform)
target_include_directories(fuzz_serial_settings PRIVATE $<TARGET_PROPERTY:QvComLibObjects,INTERFACE_INCLUDE_DIRECTORIES> ${CMAKE_SOURCE_DIR}/utils)
