# The identity answers of discovery, the address texts of the IP assignment
# and the emulated interface's BOOTP reader.
qv_fuzz_target(discovery
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/DiscoveryFuzz.cpp
    ${CMAKE_SOURCE_DIR}/com/discovery/DiscoveryRecords.cpp
    ${CMAKE_SOURCE_DIR}/com/links/TextScan.cpp
  LIBS NviEmulator)
target_include_directories(fuzz_discovery PRIVATE $<TARGET_PROPERTY:QvComLibObjects,INTERFACE_INCLUDE_DIRECTORIES>)
