/*
 * Converts between the text typed on a device settings page and the numbers, access modes and MAC
 * bytes behind it, keeping no state between calls. MAC text is split into six normalised fields by
 * MacFieldsOf and joined again by MacTextOf, which checks each field through MacFieldReads.
 * Packet-size text goes through NumberOf first, so odd input has become a number before it is
 * stepped or capped. Unusable input comes back as an empty optional, empty text or zero, leaving
 * the message to the caller.
 */
#include "DeviceRules.h"

#include <cstdio>

#include "QvAdapterID.h"
#include "QvDeviceList.h"

namespace tavrel {

namespace {

constexpr uint32_t kMinPacket = 32;
constexpr uint32_t kMaxPacket = 16224;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads six hexadecimal numbers of at most two digits separated by `sep`, as
// sscanf with "%02X<sep>..." does: blanks before a number are skipped.
bool ReadSix(const std::string& text, char sep, unsigned (&out)[6]) {
  size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != sep) return false;
      ++at;
    }
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    int digits = 0;
    unsigned value = 0;
    // Two digits are the limit, so in "123:..." the 3 stands where the separator is expected and
    // the whole read fails. Text after the sixth number is not looked at.
    while (digits < 2 && at < text.size() && HexDigit(text[at]) >= 0) {
      value = value * 16 + static_cast<unsigned>(HexDigit(text[at]));
      ++at;
      ++digits;
    }
    if (digits == 0) return false;
    out[i] = value;
  }
  return true;
}

}  // namespace

// Has to stay the inverse of IndexOfAccessMode and follow the order of the items BuildControls
// puts in the mode combo.
std::optional<QvConfig::AccessMode> AccessModeOfIndex(int index) {
  switch (index) {
    case 0:
      return QvConfig::MODE_DRV;
    case 1:
      return QvConfig::MODE_UDP;
    case 2:
      return QvConfig::MODE_FILTER;
    default:
      return std::nullopt;
  }
}

std::optional<int> IndexOfAccessMode(QvConfig::AccessMode mode) {
  switch (mode) {
    case QvConfig::MODE_DRV:
      return 0;
    case QvConfig::MODE_UDP:
      return 1;
    case QvConfig::MODE_FILTER:
      return 2;
    default:
      return std::nullopt;
  }
}

MacFields MacFieldsOf(const std::string& text) {
  unsigned bytes[6];
  MacFields fields;
  // A failed colon read may leave part of `bytes` filled; the "-" read starts over from the first
  // byte. "5:0:a:1:2:3" gives "05", "00", "0A", "01", "02", "03".
  if (!ReadSix(text, ':', bytes) && !ReadSix(text, '-', bytes)) return fields;
  for (int i = 0; i < 6; ++i) {
    char field[8];
    std::snprintf(field, sizeof field, "%02X", bytes[i]);
    fields[static_cast<size_t>(i)] = field;
  }
  return fields;
}

// Characters after the digits are not looked at: "1G" reads as 1, while "G1" and an empty field
// fail.
bool MacFieldReads(const std::string& field, unsigned* value) {
  size_t at = 0;
  while (at < field.size() && (field[at] == ' ' || field[at] == '\t')) ++at;
  int digits = 0;
  unsigned number = 0;
  while (digits < 2 && at < field.size() && HexDigit(field[at]) >= 0) {
    number = number * 16 + static_cast<unsigned>(HexDigit(field[at]));
    ++at;
    ++digits;
  }
  if (digits == 0) return false;
  if (value != nullptr) *value = number;
  return true;
}

std::string MacTextOf(const MacFields& fields) {
  unsigned bytes[6];
  for (size_t i = 0; i < 6; ++i) {
    if (fields[i].empty() || !MacFieldReads(fields[i], &bytes[i]) || bytes[i] > 255) return std::string();
  }
  const QvAdapterID id(static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1]),
                       static_cast<unsigned char>(bytes[2]), static_cast<unsigned char>(bytes[3]),
                       static_cast<unsigned char>(bytes[4]), static_cast<unsigned char>(bytes[5]));
  // Fields that spell the default-constructed id give the same empty text as missing fields.
  if (!(id != QvAdapterID())) return std::string();
  return id.GetIdentifier();
}

uint32_t NumberOf(const std::string& text) {
  uint64_t value = 0;
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + static_cast<uint64_t>(text[at] - '0');
    // Tested after each digit, so `value` is at most 0xFFFFFFFF before the next multiplication and
    // cannot overflow 64 bits.
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    ++at;
  }
  return static_cast<uint32_t>(value);
}

uint32_t SteppedPacketSize(const std::string& text, int direction) {
  // Signed and 64 bits wide, so a step down from 0 gives -32 and is raised to 32 instead of
  // wrapping. "1500" is first cut to 1472, then becomes 1504 going up or 1440 going down.
  int64_t value = NumberOf(text);
  value -= value % 32;
  value += direction > 0 ? 32 : -32;
  if (value < kMinPacket) value = kMinPacket;
  if (value > kMaxPacket) value = kMaxPacket;
  return static_cast<uint32_t>(value);
}

uint32_t PacketSizeAfterModeChange(const std::string& text) {
  const uint32_t value = NumberOf(text);
  return value < kMaxPacket ? value : kMaxPacket;
}

std::string DeviceInformationText(uint8_t deviceId, uint8_t moduleId, uint8_t subModuleId) {
  std::string device, module, subModule;
  if (QvDeviceList::GetInformation(deviceId, moduleId, subModuleId, device, module, subModule) == 0) {
    std::string text = device + ", " + module;
    if (!subModule.empty()) text += ", " + subModule;
    return text;
  }
  char text[64];
  std::snprintf(text, sizeof text, "Device %u, Module %u, Sub-Module %u", deviceId, moduleId, subModuleId);
  return text;
}

bool DetectedMulticast(uint8_t versionMajor, uint8_t versionMinor, const std::string& group) {
  return (versionMajor > 1 || versionMinor >= 4) && !group.empty();
}

}  // namespace tavrel
