# The trigger module's reader of a recording's information field.
if(TARGET fuzz_tachyra_trigger)
  qv_fuzz_target(image_info SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ImageInfoFuzz.cpp LIBS fuzz_tachyra_trigger)
endif()
