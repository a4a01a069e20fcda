// kgrab_getparam and kgrab_setparam: the image size, the time-out, the
// camera list, the camera's MAC and IP address, the serial channel's baud
// rate and the ini file to read, by parameter name.

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HpxGBit.h"
#include "KgrabAddress.h"
#include "KgrabError.h"
#include "KgrabFiles.h"
#include "KgrabLibrary.h"
#include "KgrabOpen.h"
#include "KgrabSerial.h"
#include "QvGateHold.h"
#include "QvResultCode.h"

namespace {

using GetHandler = int32_t (*)(KgrabDeviceRecord& record, int32_t device, void* value);
using SetHandler = int32_t (*)(KgrabDeviceRecord& record, int32_t device, const char* value);

// A parameter name and the function that serves it. Find compares the name only over its own
// length, so no name in a table may be the start of a later one, or the earlier row would take its
// calls.
template <typename Handler>
struct Row {
  const char* name;
  Handler handler;
};

// The camera list record, little-endian.
constexpr size_t kListHead = 16;
// Each entry holds the access mode in bytes 0 to 3, the MAC text in 4 to 21 and the IP text in 22
// to 37. Bytes 38 and 39 are not written, so they keep what the caller had there.
constexpr size_t kListEntry = 40;
constexpr size_t kEntryMac = 4;
constexpr size_t kEntryMacSize = 18;
constexpr size_t kEntryIp = 22;
constexpr size_t kEntryIpSize = 16;
constexpr int kFormatInfoValues = 17;

// Writes byte by byte, so the list is little-endian on any host and `at` needs no alignment:
// 0x01020304 is stored as 04 03 02 01.
void PutU32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
  at[3] = static_cast<uint8_t>(value >> 24);
}

// Each byte is widened to uint32_t before the shift; as a plain int, a top byte of 0x80 or more
// shifted by 24 would reach the sign bit.
uint32_t GetU32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// Zeroes the whole field first, so a shorter text leaves no old bytes behind it. A MAC text of 17
// characters in its 18 bytes ends in one zero.
void PutText(uint8_t* at, size_t size, const std::string& text) {
  std::memset(at, 0, size);
  std::memcpy(at, text.data(), std::min(text.size(), size));
}

// Copies the bytes because the caller's pointer may have any alignment. Unlike PutU32 this keeps
// the host's byte order.
void PutInt(void* value, int32_t number) { std::memcpy(value, &number, sizeof number); }

// A decimal number as strtol reads one; false when there is none or it does
// not fit 32 bits.
bool ReadNumber(const char* text, int32_t& number) {
  // strtol sets errno only on an error, so an ERANGE left from an earlier call would otherwise
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // `end == text` means no digits were found. Characters after the number are accepted, so "640
  // px" reads as 640. The INT32 limits matter where long has 64 bits and strtol itself sees no
  // overflow.
  if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
  number = static_cast<int32_t>(value);
  return true;
}

// ---- getparam ----

int32_t GetLinelen(KgrabDeviceRecord& record, int32_t, void* value) {
  // The open test comes before the pointer test, so a closed device answers KGRAB_ERR_NOT_OPEN
  // even for a null pointer. The other getters that need an open device keep this order.
  if (!record.openFlag) return KGRAB_ERR_NOT_OPEN;
  if (value == nullptr) return KGRAB_ERR_NULL_POINTER;
  PutInt(value, record.profile.Linelen);
  return KGRAB_OK;
}

int32_t GetNumlin(KgrabDeviceRecord& record, int32_t, void* value) {
  if (!record.openFlag) return KGRAB_ERR_NOT_OPEN;
  if (value == nullptr) return KGRAB_ERR_NULL_POINTER;
  PutInt(value, record.profile.Numlin);
  return KGRAB_OK;
}

// Fills an array of 17 values of 32 bits, so the caller's buffer must hold 68 bytes; the last
// value is written at byte 64.
int32_t GetFormatInfo(KgrabDeviceRecord& record, int32_t, void* value) {
  if (!record.openFlag) return KGRAB_ERR_NOT_OPEN;
  if (value == nullptr) return KGRAB_ERR_NULL_POINTER;
  auto* values = static_cast<uint8_t*>(value);
  // Taken from the frame buffers as they were set up, not worked out again from the profile.
  const uint32_t frameSize = record.frameBuffers.frameSize;
  // Values 3 to 9 are left as they are.
  const std::pair<int, int32_t> written[] = {
      {0, 1},
      {1, 1},
      {2, 8},
      {10, 1},
      {11, record.profile.Linelen},
      {12, record.profile.Numlin},
      {13, record.profile.Linelen},
      {14, static_cast<int32_t>(frameSize)},
      {15, static_cast<int32_t>(frameSize)},
      {16, 0},
  };
  for (const auto& [index, number] : written) PutInt(values + 4 * index, number);
  static_assert(kFormatInfoValues == 17);
  return KGRAB_OK;
}

int32_t GetTimeout(KgrabDeviceRecord& record, int32_t, void* value) {
  if (!record.openFlag) return KGRAB_ERR_NOT_OPEN;
  if (value == nullptr) return KGRAB_ERR_NULL_POINTER;
  PutInt(value, record.profile.Timeout);
  return KGRAB_OK;
}

// Works without an open device. The caller must provide at least the 16 bytes of the head and put
// the size of its whole buffer in bytes at offset 8; the same place returns the size needed.
int32_t GetCameraList(KgrabDeviceRecord& record, int32_t, void* value) {
  if (value == nullptr) return KGRAB_ERR_NULL_POINTER;
  auto* list = static_cast<uint8_t*>(value);
  const std::filesystem::path iniFile = KgrabLocateIniFile();
  if (iniFile.empty()) return KGRAB_ERR_INI_NOT_FOUND;
  KgrabCameraRelEntry entry;
  entry.device = record.deviceNumber;
  KgrabReadCameraRel(iniFile, entry);
  // A missing adapter MAC and a malformed one give different codes, and both leave the caller's
  // buffer untouched.
  if (entry.adapterMac.empty()) return KGRAB_ERR_NO_ADAPTER_MAC;
  if (!KgrabIsValidMac(entry.adapterMac)) return KGRAB_ERR_ADAPTER_MAC;
  PutU32(list, 0);
  PutU32(list + 4, 1);
  // The caller's size has to be fetched before the next line clears the place it is stored in.
  const uint32_t size = GetU32(list + 8);
  PutU32(list + 8, 0);
  PutU32(list + 12, 0);
  KgrabDeviceList found;
  const uint32_t time = TheLibrary().discoveryTimeMs;
  // The driver search must come first: the filter keeps the first entry of each MAC, so a camera
  // found both ways is listed with its driver entry. The searches run one after the other, each
  // with the full time, while the record's gate is held.
  KgrabFindDevices(QvConfig::MODE_DRV, found, time);
  KgrabFindDevices(QvConfig::MODE_UDP, found, time);
  const size_t count = KgrabFilterDevices(found, QvAdapterID(entry.adapterMac));
  // Finding no camera is a success, with the size and the count both left at 0.
  if (count == 0) return KGRAB_OK;
  // Three cameras need 16 + 3 * 40 = 136 bytes.
  const uint32_t needed = static_cast<uint32_t>(kListHead + kListEntry * count);
  PutU32(list + 8, needed);
  // The needed size is already stored and the count is still 0, so a caller can come back with a
  // buffer of that size.
  if (size < needed) return KGRAB_ERR_NO_MEMORY;
  PutU32(list + 12, static_cast<uint32_t>(count));
  uint8_t* at = list + kListHead;
  for (const QvDeviceFinder::DeviceEntry& device : found) {
    PutU32(at, device.accessMode);
    PutText(at + kEntryMac, kEntryMacSize, device.macAddress.substr(0, kEntryMacSize));
    // An entry without an address gets an empty field.
    PutText(at + kEntryIp, kEntryIpSize, KgrabWithoutBrackets(device.ipAddress));
    at += kListEntry;
  }
  return KGRAB_OK;
}

// Returns the MAC text kept in the record, without asking the camera. The whole field is copied
// with its zero padding, so the buffer must be as large as the field, whatever the text's length.
int32_t GetMACAddress(KgrabDeviceRecord& record, int32_t, void* value) {
  if (value == nullptr) return KGRAB_ERR_NULL_POINTER;
  std::memcpy(value, record.cameraMac, sizeof record.cameraMac);
  return KGRAB_OK;
}

// Asks the device itself rather than reading the record's cameraIp; when the device gives no
// answer the buffer stays unchanged.
int32_t GetIPAddress(KgrabDeviceRecord& record, int32_t, void* value) {
  if (value == nullptr) return KGRAB_ERR_NULL_POINTER;
  unsigned char ip[4] = {};
  if (record.grabber.GetDevice().GetDeviceInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               nullptr, nullptr, &ip[0], &ip[1], &ip[2], &ip[3], nullptr, nullptr,
                                               nullptr) != QV_RESULT_OK)
    return KGRAB_ERR_NOT_FOUND;
  std::snprintf(static_cast<char*>(value), 16, "%3.3u.%3.3u.%3.3u.%3.3u", ip[0], ip[1], ip[2], ip[3]);
  return KGRAB_OK;
}

const Row<GetHandler> kGetRows[] = {
    {"Linelen", GetLinelen},         {"Numlin", GetNumlin},           {"FormatInfo", GetFormatInfo},
    {"Timeout", GetTimeout},         {"GetCameraList", GetCameraList}, {"GetMACAddress", GetMACAddress},
    {"GetIPAddress", GetIPAddress},
};

// ---- setparam ----

// Linelen or Numlin: a value in 1..65535, the buffers and the camera anew;
// on failure nothing changes.
int32_t SetGeometry(KgrabDeviceRecord& record, const char* value, int32_t KgrabProfile::*field) {
  if (!record.openFlag) return KGRAB_ERR_NOT_OPEN;
  int32_t number = 0;
  if (!ReadNumber(value, number) || number < 1 || number > 65535) return KGRAB_ERR_BAD_VALUE;
  const int32_t before = record.profile.*field;
  // Stored before the check because KgrabFrameSize takes its numbers from the profile; a size of 0
  // puts the old value back.
  record.profile.*field = number;
  // A value in range can still fail here: 10 x 10 with BlacklinesBegin 60 and BlacklinesEnd 40
  // leaves no bytes.
  if (KgrabFrameSize(record.profile) == 0) {
    record.profile.*field = before;
    return KGRAB_ERR_BAD_VALUE;
  }
  const int32_t result = KgrabPrepareFrameBuffers(record);
  if (result == KGRAB_ERR_OUT_OF_RESOURCES) record.profile.*field = before;
  return result;
}

int32_t SetLinelen(KgrabDeviceRecord& record, int32_t, const char* value) {
  return SetGeometry(record, value, &KgrabProfile::Linelen);
}

int32_t SetNumlin(KgrabDeviceRecord& record, int32_t, const char* value) {
  return SetGeometry(record, value, &KgrabProfile::Numlin);
}

int32_t SetTimeout(KgrabDeviceRecord& record, int32_t, const char* value) {
  if (!record.openFlag) return KGRAB_ERR_NOT_OPEN;
  int32_t number = 0;
  ReadNumber(value, number);
  record.profile.Timeout = number;
  // The time-out lives in the profile, in the network settings and in the configuration; all three
  // are set together so that they agree.
  record.networkSettings.AnswerTimeOut = record.networkSettings.RequestTimeOut = static_cast<uint32_t>(number);
  record.configuration.SetAnswerTimeOut(static_cast<uint32_t>(number));
  record.configuration.SetRequestTimeOut(static_cast<uint32_t>(number));
  return KGRAB_OK;
}

// Choosing another camera closes the device. The stored IP address is cleared as well, since it
// belonged to the camera chosen before. kgrab_close runs while kgrab_setparam still holds the
// record's gate.
int32_t SetMACAddress(KgrabDeviceRecord& record, int32_t device, const char* value) {
  // Up to the text's end, at most 17 characters.
  std::memset(record.cameraMac, 0, sizeof record.cameraMac);
  std::memcpy(record.cameraMac, value, strnlen(value, sizeof record.cameraMac - 1));
  std::memset(record.cameraIp, 0, sizeof record.cameraIp);
  return kgrab_close(device);
}

int32_t SetBaudrate(KgrabDeviceRecord& record, int32_t, const char* value) {
  int32_t rate = 0;
  if (!ReadNumber(value, rate)) return KGRAB_ERR_BAD_VALUE;
  // Only these five rates pass; 4800, for example, is refused before the serial state is touched.
  switch (rate) {
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
      break;
    default:
      return KGRAB_ERR_BAD_VALUE;
  }
  // Stored first, because KgrabSerialConfigure is handed nothing but the record.
  record.serialState.baudRate = static_cast<uint32_t>(rate);
  return KgrabSerialConfigure(record) == 0 ? KGRAB_OK : KGRAB_ERR_OPEN_UART;
}

// The ini file that the lists and opens read, named by a path as the open
// text's third part names it: the caller's grabber ini file becomes the
// library's before any open. A name of no existing file changes nothing.
int32_t SetIniFile(KgrabDeviceRecord&, int32_t, const char* value) {
  const std::filesystem::path named = value[0] == '\0' ? std::filesystem::path() : KgrabResolveFile(value);
  if (!KgrabFileExists(named)) return KGRAB_ERR_INI_NOT_FOUND;
  // The name is kept in the library, not in the record, so the device number given to
  // kgrab_setparam makes no difference to it.
  TheLibrary().SetNamedIniFile(named);
  return KGRAB_OK;
}

const Row<SetHandler> kSetRows[] = {
    {"Linelen", SetLinelen},          {"Numlin", SetNumlin},     {"Timeout", SetTimeout},
    {"SetMACAddress", SetMACAddress}, {"Baudrate", SetBaudrate}, {"IniFile", SetIniFile},
};

// The first row whose name equals the start of the given name, without
// regard to case.
template <typename Handler, size_t N>
const Row<Handler>* Find(const Row<Handler> (&rows)[N], const char* name) {
  // Comparing over the row's length lets "LINELEN" and "Linelen2" find Linelen, while "Line" finds
  // nothing because it ends too early.
  for (const Row<Handler>& row : rows)
    if (::strncasecmp(row.name, name, std::strlen(row.name)) == 0) return &row;
  return nullptr;
}

}  // namespace

extern "C" {

int32_t kgrab_getparam(const char* name, void* value, int32_t device) {
  const int32_t index = KgrabDeviceIndex(device);
  if (index < 0) return KGRAB_ERR_DRIVER_NOT_FOUND;
  KgrabDeviceRecord* built = TheLibrary().records.Get(index);
  if (built == nullptr) return KGRAB_ERR_OUT_OF_RESOURCES;
  KgrabDeviceRecord& record = *built;
  // Held until the function returns, so the handler runs under the gate and needs no lock of its
  // own for the record.
  QvGateHold hold(record.gate);
  if (name == nullptr) return KGRAB_ERR_PARAMETER_UNKNOWN;
  const Row<GetHandler>* row = Find(kGetRows, name);
  if (row == nullptr) return KGRAB_ERR_PARAMETER_UNKNOWN;
  // Handlers build strings, paths and lists that can throw, and no exception may leave through the
  // C interface.
  try {
    return row->handler(record, device, value);
  } catch (...) {
    return KGRAB_ERR_OUT_OF_RESOURCES;
  }
}

int32_t kgrab_setparam(const char* name, const char* value, int32_t device) {
  const int32_t index = KgrabDeviceIndex(device);
  if (index < 0) return KGRAB_ERR_DRIVER_NOT_FOUND;
  KgrabDeviceRecord* built = TheLibrary().records.Get(index);
  if (built == nullptr) return KGRAB_ERR_OUT_OF_RESOURCES;
  KgrabDeviceRecord& record = *built;
  QvGateHold hold(record.gate);
  // Stopped before a handler changes the profile, the buffers or the connection that grabbing
  // uses. This comes ahead of the name check, so a call with an unknown name stops the thread too.
  KgrabStopGrabThread(record);
  if (name == nullptr) return KGRAB_ERR_PARAMETER_UNKNOWN;
  const Row<SetHandler>* row = Find(kSetRows, name);
  // Null values end here, so the set handlers use `value` without testing it, whereas the getters
  // test their own pointer.
  if (row == nullptr || value == nullptr) return KGRAB_ERR_PARAMETER_UNKNOWN;
  try {
    return row->handler(record, device, value);
  } catch (...) {
    return KGRAB_ERR_OUT_OF_RESOURCES;
  }
}

}  // extern "C"
