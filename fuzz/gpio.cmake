# The reader of the I/O description file "gpio.xml" (module, version and
# sub-module walk, aliases and labels), built from its own sources over the
# utility library's objects.
qv_fuzz_target(gpio_description
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/GpioDescriptionFuzz.cpp
    ${CMAKE_SOURCE_DIR}/cam/pages/GpioDescription.cpp
    ${CMAKE_SOURCE_DIR}/cam/pages/CompareFirmwareVersion.cpp
  LIBS QvUtilsLibObjects)
target_include_directories(fuzz_gpio_description PRIVATE ${CMAKE_SOURCE_DIR}/cam/pages ${CMAKE_SOURCE_DIR}/utils
                                                          ${CMAKE_SOURCE_DIR}/platform)
