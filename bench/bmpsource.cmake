# bench_bmpsource: the media source element against an appsrc fed by the
# application's own FIFO reader (GStreamer's app library).
if(TARGET DnrBmpSource)
  pkg_check_modules(BENCH_GSTAPP REQUIRED IMPORTED_TARGET gstreamer-app-1.0 gstreamer-1.0)
  qv_benchmark(bench_bmpsource
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BmpSourceBench.cpp
    LIBS PkgConfig::BENCH_GSTAPP)
  if(TARGET bench_bmpsource)
    add_dependencies(bench_bmpsource DnrBmpSource)
    target_compile_definitions(bench_bmpsource PRIVATE BMPSOURCE_PLUGIN="$<TARGET_FILE:DnrBmpSource>")
  endif()
endif()
