#pragma once

#include <array>
#include <cstdint>
#include <string>

// The information field that heads every frame from the camera (its first
// 108 bytes: image marker, frame counter, flags, time stamp, IRIG-B time,
// the recording layout) read out of a frame buffer of the current geometry:
// time stamps, the IRIG-B text and the hex dump. User-interface thread only.
namespace CamControl {

inline constexpr int32_t IIF_BYTES = 108;
inline constexpr uint32_t IMAGE_MARKER = 0xFF00FF00u;

// The information field of the frame at `address`; bytes beyond a frame of
// the current geometry (glngLineLen x glngNumLin) read as 0.
std::array<uint8_t, IIF_BYTES> ReadIif(intptr_t address);
// The little-endian 32-bit word at `offset` of the field.
uint32_t IifWord(const std::array<uint8_t, IIF_BYTES>& iif, int32_t offset);

// An address in upper-case hexadecimal without leading zeros.
std::string HexAddress(intptr_t address);

// The frame's time stamp in microseconds; `raw` receives the counter (bytes
// 8 to 11).
double GetIIFTime(intptr_t address, int32_t& raw);
// The counter, unsigned 32-bit, times gTimerBasis.
double CounterToTime(int32_t counter);
// "DDD hh:mm:ss" from the BCD bytes 27 to 31 (a nibble above 9 gives "9"),
// with ".ffff" from bytes 25 and 26 when asked or when the camera delivers
// fractions.
std::string IIFIrigTimeText(intptr_t address, bool fraction);
// Every byte of the field as two hex digits and a blank, with the group
// marks; with labelSwitch 0 also the main window's lblIFFV(0) to (3) show
// the words at 96, 100, 104 and 32.
std::string IIFToHexText(intptr_t address, int32_t labelSwitch);

}  // namespace CamControl
