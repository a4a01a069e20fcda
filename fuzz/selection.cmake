if(TARGET fuzz_tachyra_setup)
  qv_fuzz_target(selection SOURCES ${CMAKE_CURRENT_LIST_DIR}/SelectionFuzz.cpp LIBS fuzz_tachyra_setup)
endif()
