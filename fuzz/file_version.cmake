# The file version reader of the about boxes on arbitrary bytes (an ELF image
# in memory).
qv_fuzz_target(file_version SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileVersionFuzz.cpp LIBS QvPlatform)
