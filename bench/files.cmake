# bench_files_save: a recording saved from memory into a .rec file through the
# raw saver (frame by frame and in 16 MB blocks), against a bare loop writing
# the same bytes with direct I/O and fio on the same file system.
if(TARGET TachyraFiles)
  qv_benchmark(bench_files_save
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilesSaveBench.cpp
    LIBS TachyraFiles)
  add_dependencies(bench_files_save RecStream)
endif()
