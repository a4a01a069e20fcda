# The data receiver and resend engine on arbitrary datagrams, built from its
# own sources (it needs only the result-code header of the utility library).
qv_fuzz_target(datareceiver
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/DataReceiverFuzz.cpp
    ${CMAKE_SOURCE_DIR}/com/DataReceiver.cpp
    ${CMAKE_SOURCE_DIR}/com/DataReceiverSetting.cpp
    ${CMAKE_SOURCE_DIR}/com/DataCopierDirect.cpp
    ${CMAKE_SOURCE_DIR}/com/DataCopierByte.cpp
    ${CMAKE_SOURCE_DIR}/com/RetryList.cpp
    ${CMAKE_SOURCE_DIR}/com/Timeout.cpp
    ${CMAKE_SOURCE_DIR}/com/DriverSharedMemory.cpp
  LIBS QvPlatform)
target_include_directories(fuzz_datareceiver PRIVATE ${CMAKE_SOURCE_DIR}/com ${CMAKE_SOURCE_DIR}/utils)
