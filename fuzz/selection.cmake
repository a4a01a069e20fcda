if(TARGET TachyraSetup)
  qv_fuzz_target(selection SOURCES ${CMAKE_CURRENT_LIST_DIR}/SelectionFuzz.cpp LIBS TachyraSetup)
endif()
