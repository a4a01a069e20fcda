# The harness's own rules (the order of the sides in the rounds, the spread,
# the ratios), tested without timing anything.
qv_add_test(bench_harness LABEL bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/BenchHarnessTest.cpp)
if(TARGET bench_harness)
  target_include_directories(bench_harness PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
