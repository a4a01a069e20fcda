# Tests of the Bayer demosaicing converters (included by img/CMakeLists.txt).
qv_add_test(img_bayer LABEL img
  SOURCES
    tests/BayerOracle.cpp
    tests/BayerClasses.cpp
    tests/BayerOracleTest.cpp
    tests/BayerVectorsTest.cpp
  OWN_UNIT BayerVectorsTest.cpp
  LIBS QvImgLib)

# The same from inside the library (frame preparation, guard pages, the
# factory's registrations).
qv_add_test(img_bayer_internal LABEL img
  SOURCES
    tests/BayerOracle.cpp
    tests/BayerClasses.cpp
    tests/BayerInternalTest.cpp
  LIBS QvImgLibObjects)
