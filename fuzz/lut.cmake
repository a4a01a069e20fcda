# The look-up-table expression parser on arbitrary program texts. Built from
# the parser's own sources (it needs only the result-code header of the
# utility library), so that it waits for no shared library.
qv_fuzz_target(lut
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/LutFuzz.cpp
    ${CMAKE_SOURCE_DIR}/com/io/QvPulseGeneratorParser.cpp
    ${CMAKE_SOURCE_DIR}/com/io/Node.cpp
  LIBS QvPlatform)
target_include_directories(fuzz_lut PRIVATE $<TARGET_PROPERTY:QvComLibObjects,INTERFACE_INCLUDE_DIRECTORIES> ${CMAKE_SOURCE_DIR}/utils)
