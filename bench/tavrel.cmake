# bench_tavrel_save: the configuration tool's saving thread draining a
# producer's 1280 x 1024 grey images into raw and bitmap files, against a
# bare open/write/close loop writing the same bytes on the same file system.
if(TARGET TavrelCore)
  qv_benchmark(bench_tavrel_save
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TavrelSaveBench.cpp
    LIBS TavrelCore)
endif()
