#pragma once

// The driver-handle layer: finds the driver instance that serves a host
// adapter, opens it, sends control requests and turns the driver's failure
// statuses into result codes and messages. Also the driver's control codes.
// Failures are thrown as QvErrorInfo with the source file "LinkDrv".

#include <cstdint>
#include <memory>
#include <string>

#include "DriverBackend.h"
#include "QvAdapterID.h"

// Control codes of the interface driver.
constexpr uint32_t IOCTL_COMMAND = 0x222000;
constexpr uint32_t IOCTL_DATA_FLUSH = 0x222008;
constexpr uint32_t IOCTL_CMD_STATUS = 0x222010;
constexpr uint32_t IOCTL_DATA_RECEIVE_HIGHMEM = 0x222014;
constexpr uint32_t IOCTL_CONNECT = 0x222018;
constexpr uint32_t IOCTL_FIND_DEVICES = 0x22201c;
constexpr uint32_t IOCTL_GET_FOUND_DEVICES = 0x222020;
constexpr uint32_t IOCTL_SET_TIMEOUTS = 0x222024;
constexpr uint32_t IOCTL_DATA_RECEIVE = 0x222028;
constexpr uint32_t IOCTL_INTERRUPT = 0x22202c;
constexpr uint32_t IOCTL_SET_IP = 0x222030;
constexpr uint32_t IOCTL_DATA_SEND = 0x222034;
constexpr uint32_t IOCTL_SOCKET_BIND = 0x222048;
constexpr uint32_t IOCTL_SOCKET_RECV = 0x22204c;
constexpr uint32_t IOCTL_SOCKET_SEND = 0x222050;
constexpr uint32_t IOCTL_GET_ADAPTER_ID = 0x222054;
constexpr uint32_t IOCTL_FILTER_DATA_RECEIVE = 0x222064;
constexpr uint32_t IOCTL_DATA_ABORT = 0x22207c;
constexpr uint32_t IOCTL_CMD_OPTION = 0x222080;
constexpr uint32_t IOCTL_COMMAND_BROADCAST = 0x222094;
// The high-memory driver.
constexpr uint32_t IOCTL_HIGHMEM_ACQUIRE = 0x220000;
constexpr uint32_t IOCTL_HIGHMEM_RELEASE = 0x220008;
constexpr uint32_t IOCTL_HIGHMEM_LOCK = 0x220010;
constexpr uint32_t IOCTL_HIGHMEM_LOCK_EX = 0x220014;
constexpr uint32_t IOCTL_HIGHMEM_UNLOCK = 0x22001c;
constexpr uint32_t IOCTL_HIGHMEM_UNLOCK_EX = 0x220020;

// Driver status values.
constexpr uint32_t DRIVER_STATUS_OK = 0x28010000;
constexpr uint32_t DRIVER_STATUS_TIMEOUT = 0xE8010008;
// The system's "the request is pending" error.
constexpr uint32_t DRIVER_ERROR_IO_PENDING = 997;

constexpr size_t DRIVER_ADAPTER_RECORD_SIZE = 32;

class LinkDrv {
 public:
  LinkDrv();
  virtual ~LinkDrv();
  LinkDrv(const LinkDrv&) = delete;
  LinkDrv& operator=(const LinkDrv&) = delete;

  // The driver interface (Open) or device (OpenByName) serving `adapter`.
  void Open(const QvAdapterID& adapter);
  void OpenByName(const QvAdapterID& adapter);
  void OpenInterface(uint32_t index);
  void OpenDevice(uint32_t index);
  void Close();
  bool IsOpen() const { return m_device != nullptr; }

  // One control request. With a completion the request may stay pending; it
  // then counts as accepted, `*pending` is set, and `completion` runs when it
  // ends (it does not run for a request that completed at once). A failure
  // is thrown (throwOnError) or reported as false.
  bool IoControl(uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                 uint32_t* returned, DriverCompletion completion, bool throwOnError, bool* pending = nullptr);

  // The instance's adapter identity and IPv4 address (network order).
  static bool GetAdapterInfo(uint32_t index, bool byName, QvAdapterID& adapter, uint32_t& address);
  static bool FindAdapterIndex(const QvAdapterID& adapter, bool byName, uint32_t& index);
  static bool FindAdapterAddress(const QvAdapterID& adapter, bool byName, uint32_t& address);

  // The result code of a driver status, and its message text (the code's
  // name where the table gives none).
  static uint32_t MapStatus(uint32_t status, std::string& message);

 private:
  void OpenIndex(uint32_t index, bool byName);

  std::shared_ptr<DriverDevice> m_device;
};
