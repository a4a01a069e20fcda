/*
 * Reaches an instance of the interface driver through the backend and passes control requests to
 * it. Open and OpenByName turn an adapter identity into an instance index by probing indexes from
 * 0 upwards, then open that index and keep the handle in m_device. IoControl sends requests over
 * that handle and passes failures through MapStatus, which supplies the result code and text for
 * the exception. The static lookups use short-lived handles of their own, so they work without an
 * open link and leave m_device alone.
 */
#include "LinkDrv.h"

#include <cstring>

#include "QvErrorInfo.h"
#include "QvResultCode.h"

namespace {

constexpr const char* kSource = "LinkDrv";

// A null message means the text comes from the result code instead, through TavrelStatusMessage in
// MapStatus.
struct StatusEntry {
  uint32_t status;
  uint32_t code;
  const char* message;
};

constexpr StatusEntry kStatusTable[] = {
    {0x28010000, QV_RESULT_OK, nullptr},
    {0xE8010000, QV_RESULT_OVERFLOW, nullptr},
    {0xE8010001, QV_RESULT_BUFFER_TOO_SMALL, nullptr},
    {0xE8010002, QV_RESULT_UNEXPECTED_ERROR, "Driver reported lost data"},
    {0xE8010003, QV_RESULT_DEVICE_RESET, nullptr},
    {0xE8010004, QV_RESULT_INTERNAL_ERROR, nullptr},
    {0xE8010005, QV_RESULT_INVALID_ARGUMENT, nullptr},
    {0xE8010006, QV_RESULT_NOT_ENOUGH_MEMORY, nullptr},
    {0xE8010008, QV_RESULT_TIMEOUT, nullptr},
    {0xE801000A, QV_RESULT_ABORTED, nullptr},
    {0xE801000B, QV_RESULT_NETWORK_ERROR, "Driver reported device already in use"},
    {0xE801000C, QV_RESULT_INVALID_ARGUMENT, nullptr},
    {0xE801000D, QV_RESULT_NO_AVAILABLE_DATA, "Driver reported no device is available"},
    {0xE801000E, QV_RESULT_NO_MORE_ITEM, "Driver reported no context is available"},
    {0xE801000F, QV_RESULT_NO_MORE_ITEM, "Driver reported no IP address is available"},
    {0xE8010010, QV_RESULT_NOT_CONNECTED, nullptr},
    {0xE8010014, QV_RESULT_IMAGE_ERROR, nullptr},
    {0xE8010015, QV_RESULT_CORRUPTED_IMAGE, nullptr},
};

}  // namespace

LinkDrv::LinkDrv() = default;

LinkDrv::~LinkDrv() { Close(); }

// A status missing from the table keeps the preset QV_RESULT_UNEXPECTED_ERROR. For example,
// 0xE801000B gives QV_RESULT_NETWORK_ERROR with its own text, while 0xE8010008 gives
// QV_RESULT_TIMEOUT with the text of that code.
uint32_t LinkDrv::MapStatus(uint32_t status, std::string& message) {
  uint32_t code = QV_RESULT_UNEXPECTED_ERROR;
  const char* text = nullptr;
  for (const StatusEntry& e : kStatusTable) {
    if (e.status == status) {
      code = e.code;
      text = e.message;
      break;
    }
  }
  message = text != nullptr ? text : TavrelStatusMessage(code);
  return code;
}

void LinkDrv::OpenIndex(uint32_t index, bool byName) {
  // The old handle is released before the new one is requested, so a failed open leaves the link
  // closed.
  Close();
  uint32_t systemError = 0;
  m_device = GetDriverBackend()->Open(index, byName, systemError);
  if (!m_device)
    throw QvErrorInfo("Cannot connect to the driver", QV_RESULT_DRIVER_ERROR, kSource, __LINE__, systemError);
}

void LinkDrv::OpenInterface(uint32_t index) { OpenIndex(index, false); }
void LinkDrv::OpenDevice(uint32_t index) { OpenIndex(index, true); }

void LinkDrv::Open(const QvAdapterID& adapter) {
  uint32_t index = 0;
  // The search runs before OpenIndex closes anything, so an unknown adapter throws and leaves the
  // device that was open in place.
  if (!FindAdapterIndex(adapter, false, index))
    throw QvErrorInfo("Adapter ID does not exist", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  OpenInterface(index);
}

void LinkDrv::OpenByName(const QvAdapterID& adapter) {
  uint32_t index = 0;
  if (!FindAdapterIndex(adapter, true, index))
    throw QvErrorInfo("Adapter ID does not exist", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  OpenDevice(index);
}

void LinkDrv::Close() { m_device.reset(); }

bool LinkDrv::IoControl(uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                        uint32_t* returned, DriverCompletion completion, bool throwOnError, bool* pending) {
  if (pending) *pending = false;
  uint32_t count = 0;
  uint32_t status = 0;
  DriverDevice::Result result = DriverDevice::Result::Failed;
  // This must be read before the Control call below, because the completion is moved away there
  // and could no longer be tested.
  const bool overlapped = static_cast<bool>(completion);
  if (m_device) {
    result = m_device->Control(code, input, inputLength, output, outputLength, count, status, std::move(completion));
  } else {
    // Status 6 is not in the table, so a request on a closed link is reported as
    // QV_RESULT_UNEXPECTED_ERROR with system error 6.
    status = 6;  // the handle is invalid
  }
  if (result == DriverDevice::Result::Done) {
    if (returned) *returned = count;
    return true;
  }
  // Pending counts as accepted only when a completion was given; without one, nothing would tell
  // the caller of the end, so it falls through to the failure path.
  if (result == DriverDevice::Result::Pending && overlapped) {
    if (pending) *pending = true;
    return true;
  }
  std::string text;
  uint32_t mapped = MapStatus(status, text);
  if (!throwOnError) return false;
  std::string message = "DeviceIoControl failed => " + text;
  throw QvErrorInfo(message.c_str(), mapped, kSource, __LINE__, status);
}

bool LinkDrv::GetAdapterInfo(uint32_t index, bool byName, QvAdapterID& adapter, uint32_t& address) {
  uint32_t systemError = 0;
  // This handle is local and is dropped on each return path.
  std::shared_ptr<DriverDevice> device = GetDriverBackend()->Open(index, byName, systemError);
  if (!device) return false;
  uint8_t record[DRIVER_ADAPTER_RECORD_SIZE] = {};
  uint32_t returned = 0, status = 0;
  if (device->Control(IOCTL_GET_ADAPTER_ID, nullptr, 0, record, sizeof record, returned, status, nullptr) !=
      DriverDevice::Result::Done)
    return false;
  adapter = QvAdapterID(record[0], record[1], record[2], record[3], record[4], record[5]);
  // The address starts at offset 7, which is not aligned for a uint32_t, hence memcpy. The bytes
  // are copied unswapped, which keeps them in network order.
  std::memcpy(&address, record + 7, 4);
  return true;
}

bool LinkDrv::FindAdapterIndex(const QvAdapterID& adapter, bool byName, uint32_t& index) {
  QvAdapterID id;
  uint32_t address = 0;
  // The first index that cannot be opened or queried ends the walk. The first match wins, and
  // index is left unwritten when there is none.
  for (uint32_t n = 0; GetAdapterInfo(n, byName, id, address); ++n) {
    if (id == adapter) {
      index = n;
      return true;
    }
  }
  return false;
}

bool LinkDrv::FindAdapterAddress(const QvAdapterID& adapter, bool byName, uint32_t& address) {
  QvAdapterID id;
  uint32_t a = 0;
  for (uint32_t n = 0; GetAdapterInfo(n, byName, id, a); ++n) {
    if (id == adapter) {
      address = a;
      return true;
    }
  }
  return false;
}
