# The demosaicing loops are written to be vectorised by the compiler.
qv_optimise(
  ${CMAKE_CURRENT_LIST_DIR}/QvBayerInterpolator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BayerReplication.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BayerInteriorRows.cpp)
