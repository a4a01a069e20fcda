# The data receiver and resend engine on arbitrary datagrams, built from its
# own sources (it needs only the result-code header of the utility library).
qv_fuzz_target(datareceiver
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/DataReceiverFuzz.cpp
    ${CMAKE_SOURCE_DIR}/com/data/DataReceiver.cpp
    ${CMAKE_SOURCE_DIR}/com/data/DataReceiverSetting.cpp
    ${CMAKE_SOURCE_DIR}/com/data/DataCopierDirect.cpp
    ${CMAKE_SOURCE_DIR}/com/data/DataCopierByte.cpp
    ${CMAKE_SOURCE_DIR}/com/data/RetryList.cpp
    ${CMAKE_SOURCE_DIR}/com/data/Timeout.cpp
    ${CMAKE_SOURCE_DIR}/com/data/DriverSharedMemory.cpp
  LIBS QvPlatform)
target_include_directories(fuzz_datareceiver PRIVATE $<TARGET_PROPERTY:QvComLibObjects,INTERFACE_INCLUDE_DIRECTORIES> ${CMAKE_SOURCE_DIR}/utils)
