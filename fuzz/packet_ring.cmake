# The packet ring's walk over kernel blocks of arbitrary bytes.
qv_fuzz_target(packet_ring
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/PacketRingFuzz.cpp
    ${CMAKE_SOURCE_DIR}/com/data/PacketRing.cpp)
target_include_directories(fuzz_packet_ring PRIVATE ${CMAKE_SOURCE_DIR}/com/data)
