if(TARGET TachyraServices)
  qv_fuzz_target(tachyra_texts SOURCES ${CMAKE_CURRENT_LIST_DIR}/TachyraTextsFuzz.cpp LIBS TachyraServices)
endif()
