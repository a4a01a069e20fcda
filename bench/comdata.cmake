# Receive path of the image data: the emulated interface streams images over
# loopback to a UDP data link and a QvBuffer (same process), paced at gigabit
# line rate or as fast as it can send, with and without seeded packet loss.
# Where the open receiver library is installed (its header and library;
# its pkg-config file asks for more than it needs), the benchmark also runs
# it as the outside comparator; elsewhere it is built without.
if(TARGET QvComLibObjects AND TARGET NviEmulator)
  qv_benchmark(bench_comdata_receive
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComDataReceiveBench.cpp ${CMAKE_CURRENT_LIST_DIR}/AravisComparator.cpp
    LIBS QvComLibObjects NviEmulator)
  if(TARGET bench_comdata_receive)
    find_package(PkgConfig QUIET)
    find_path(QV_ARAVIS_INCLUDE_DIR arv.h PATH_SUFFIXES aravis-0.8)
    find_library(QV_ARAVIS_LIBRARY aravis-0.8)
    if(PkgConfig_FOUND)
      pkg_check_modules(QV_GIO QUIET IMPORTED_TARGET gio-2.0 gobject-2.0 glib-2.0)
    endif()
    if(QV_ARAVIS_INCLUDE_DIR AND QV_ARAVIS_LIBRARY AND QV_GIO_FOUND)
      target_compile_definitions(bench_comdata_receive PRIVATE QV_HAVE_ARAVIS=1)
      target_include_directories(bench_comdata_receive PRIVATE ${QV_ARAVIS_INCLUDE_DIR})
      target_link_libraries(bench_comdata_receive PRIVATE ${QV_ARAVIS_LIBRARY} PkgConfig::QV_GIO)
    else()
      message(STATUS "bench_comdata_receive: built without the comparator library (not installed)")
    endif()
  endif()
endif()
