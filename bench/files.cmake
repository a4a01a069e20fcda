# bench_files_save: a recording saved from memory into a .rec file through the
# raw saver (frame by frame and in 16 MB blocks), against a bare loop writing
# the same bytes with direct I/O and fio on the same file system; and a
# bitmap series saved from a .rec file through the file dialog against a
# QImage::save loop.
if(TARGET TachyraFiles AND TARGET Pictor)
  qv_benchmark(bench_files_save
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilesSaveBench.cpp ${CMAKE_CURRENT_LIST_DIR}/FilesBitmapBench.cpp
    LIBS TachyraFiles Pictor Qt6::Widgets)
  add_dependencies(bench_files_save RecStream)
endif()
