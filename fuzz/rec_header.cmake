# The recording files' readers of .rec headers (text header and the binary
# header of older files).
if(TARGET fuzz_tachyra_files)
  qv_fuzz_target(rec_header SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecHeaderFuzz.cpp LIBS fuzz_tachyra_files)
endif()
