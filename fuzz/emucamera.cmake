# The emulated camera on arbitrary host bytes: its command parser, the
# handling of every command and its memory model.
if(TARGET NviCamera)
  qv_fuzz_target(emucamera
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EmuCameraFuzz.cpp
    LIBS NviCamera)
endif()
