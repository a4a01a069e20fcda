# The media element's conversion of a pipe frame of arbitrary bytes.
qv_fuzz_target(bmpsource_pipe
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/BmpSourcePipeFuzz.cpp
    ${CMAKE_SOURCE_DIR}/filters/bmpsource/PipeFrame.cpp)
target_include_directories(fuzz_bmpsource_pipe PRIVATE ${CMAKE_SOURCE_DIR}/filters/bmpsource)
