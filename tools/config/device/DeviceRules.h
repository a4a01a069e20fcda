#pragma once

// The Device page's rules that need no window: the communication mode list
// and the access modes, the MAC address fields and texts, the packet-size
// spin's step, the device information text and the multicast rule of a
// detected device. Plain functions; any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "QvConfig.h"

namespace tavrel {

// The six MAC fields, in byte order.
using MacFields = std::array<std::string, 6>;

// Communication mode list index <-> access mode: 0 MODE_DRV, 1 MODE_UDP,
// 2 MODE_FILTER; anything else has no counterpart.
std::optional<QvConfig::AccessMode> AccessModeOfIndex(int index);
std::optional<int> IndexOfAccessMode(QvConfig::AccessMode mode);

// Six two-digit hexadecimal numbers read from `text` in the colon form, else
// in the "-" form, each written "%02X"; six empty fields when neither gives
// six numbers.
MacFields MacFieldsOf(const std::string& text);
// The colon form of the six fields when all are non-empty, each reads as a
// hexadecimal number 0..255 and they are not all 0xFF; else empty.
std::string MacTextOf(const MacFields& fields);
// Whether one MAC field reads as "%02X" (at most two digits read) 0..255,
// as the page's validation reads it.
bool MacFieldReads(const std::string& field, unsigned* value = nullptr);

// The packet-size spin: the text's number rounded down to a multiple of 32,
// then one step of 32 (direction > 0 up, else down), held to 32..16224.
uint32_t SteppedPacketSize(const std::string& text, int direction);
// The packet size after a change of the communication mode: the smaller of
// the text's number and 16224.
uint32_t PacketSizeAfterModeChange(const std::string& text);

// "Device %u, Module %u, Sub-Module %u", or, when the device list names the
// ids, "<device>, <module>" and ", <sub-module>" when there is one.
std::string DeviceInformationText(uint8_t deviceId, uint8_t moduleId, uint8_t subModuleId);

// A detected device counts as multicasting when its firmware is above 1 or
// its minor number 4 or more, and it reports a group.
bool DetectedMulticast(uint8_t versionMajor, uint8_t versionMinor, const std::string& group);

// The number a text reads as the page reads its number fields (leading
// digits; none: 0).
uint32_t NumberOf(const std::string& text);

}  // namespace tavrel
