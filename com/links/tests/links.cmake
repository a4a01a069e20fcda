# Tests of the address texts, adapter identities, channels, the UDP link and
# the host adapter table and the kernel's ARP table, the command links and the
# driver layer.
qv_add_test(com_links LABEL com
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AddressTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AdapterIdTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LinkUDPTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostNetworkTest.cpp
  OWN_UNIT LinkUDPTest.cpp
  LIBS QvComTestSupport QvComLibObjects)
