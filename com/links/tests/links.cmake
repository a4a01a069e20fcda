# Tests of the address texts, adapter identities, channels, the UDP link and
# the host adapter table, the command links and the driver layer.
qv_add_test(com_links LABEL com
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/AddressTextTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/AdapterIdTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/LinkUDPTest.cpp
  LIBS QvComLibObjects)
