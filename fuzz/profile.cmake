qv_fuzz_target(profile SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProfileFuzz.cpp LIBS QvPlatform)
