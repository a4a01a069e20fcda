# The demosaicing loops are written to be vectorised by the compiler; give
# them its full loop optimisation whatever the build type.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/QvBayerInterpolator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BayerReplication.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BayerInteriorRows.cpp
  PROPERTIES COMPILE_OPTIONS "-O3")
