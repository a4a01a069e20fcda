# The XML loader of the utility library: parse, walk, read typed values, write.
# It links the library's objects: a sanitized shared library built by clang
# leaves the sanitizer runtime to the executable.
qv_fuzz_target(xml
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/XmlFuzz.cpp
  LIBS QvUtilsLibObjects)
