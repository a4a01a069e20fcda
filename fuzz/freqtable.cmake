# The camera control's reader of the frequency table file.
if(TARGET CamControl)
  qv_fuzz_target(frequency_table
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FrequencyTableFuzz.cpp
    LIBS CamControl)
endif()
