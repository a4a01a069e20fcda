# The main program's small outside files (LANG.DAT, the white-balance file,
# the last-path files), the head of a file sent to the camera and the column table read back from the camera as hex
# text, through the parts of its modules that read them.
if(TARGET fuzz_tachyra_frames)
  qv_fuzz_target(tachyra_inputs
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TachyraInputsFuzz.cpp ${CMAKE_SOURCE_DIR}/app/servicetools/download/DownloadHead.cpp
    LIBS fuzz_tachyra_frames)
  target_include_directories(fuzz_tachyra_inputs PRIVATE ${CMAKE_SOURCE_DIR}/app/servicetools/download)
endif()
