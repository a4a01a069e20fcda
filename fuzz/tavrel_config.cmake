# Tavrel's configuration file: the XML loader and the configuration list's
# reader on arbitrary bytes, and what it took saved and read back.
if(TARGET QvComLibObjects)
  qv_fuzz_target(tavrel_config
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TavrelConfigFuzz.cpp
    LIBS QvComLibObjects)
endif()
