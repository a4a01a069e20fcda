/*
 * Decodes the information field at the head of a frame buffer. ReadIif takes one bounded copy, and
 * the time stamp, the IRIG text and the hex dump each work on such a copy, so a short frame shows
 * up as zeros in them and not as a read past its end.
 */
#include "readout/FrameInformation.h"

#include <algorithm>
#include <cstring>

#include "CamState.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "texts/Formatting.h"
#include "vb/VbText.h"

namespace CamControl {

std::array<uint8_t, IIF_BYTES> ReadIif(intptr_t address) {
  std::array<uint8_t, IIF_BYTES> iif{};
  if (address == 0) return iif;
  // The product is taken in 64 bits so that it cannot overflow, and the clamp then bounds the
  // copy: 10 x 8 copies 80 bytes and leaves 28 at zero.
  const int64_t frame = static_cast<int64_t>(Cam().glngLineLen) * Cam().glngNumLin;
  const int64_t count = std::clamp<int64_t>(frame, 0, IIF_BYTES);
  if (count > 0) std::memcpy(iif.data(), reinterpret_cast<const void*>(address), static_cast<size_t>(count));
  return iif;
}

// The offset must lie between 0 and 104, since four bytes are read without a range check.
uint32_t IifWord(const std::array<uint8_t, IIF_BYTES>& iif, int32_t offset) {
  const auto at = static_cast<size_t>(offset);
  return static_cast<uint32_t>(iif[at]) | static_cast<uint32_t>(iif[at + 1]) << 8 |
         static_cast<uint32_t>(iif[at + 2]) << 16 | static_cast<uint32_t>(iif[at + 3]) << 24;
}

std::string HexAddress(intptr_t address) {
  static const char digits[] = "0123456789ABCDEF";
  auto value = static_cast<uintptr_t>(address);
  std::string text;
  // The loop body runs before the test, so address 0 gives "0" and not an empty text.
  do {
    text.insert(text.begin(), digits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return text;
}

double CounterToTime(int32_t counter) { return static_cast<double>(static_cast<uint32_t>(counter)) * Cam().gdblTimerBasis; }

double GetIIFTime(intptr_t address, int32_t& raw) {
  raw = static_cast<int32_t>(IifWord(ReadIif(address), 8));
  return CounterToTime(raw);
}

std::string IIFIrigTimeText(intptr_t address, bool fraction) {
  const auto iif = ReadIif(address);
  // Of byte 27 only the high nibble counts: 0x10 there and 0x23 in byte 28 give day 123.
  std::string text = KGRAB::DigitChar(iif[27] >> 4) + KGRAB::NibbleText(iif[28]) + " " + KGRAB::NibbleText(iif[29]) +
                     ":" + KGRAB::NibbleText(iif[30]) + ":" + KGRAB::NibbleText(iif[31]);
  if (fraction || Cam().CamVers.bolIrigSubSeconds != 0) {
    text += "." + KGRAB::NibbleText(iif[25]) + KGRAB::NibbleText(iif[26]);
  }
  return text;
}

std::string IIFToHexText(intptr_t address, int32_t labelSwitch) {
  const auto iif = ReadIif(address);
  std::string text;
  text.reserve(IIF_BYTES * 3 + 80);
  for (int32_t i = 0; i < IIF_BYTES; ++i) {
    text += KGRAB::FormatHexPadded2(iif[static_cast<size_t>(i)], 2) + " ";
    if (i == 31) text += " | ";
    // Closes each group of four: the marks follow bytes 35, 39 and so on up to 95.
    if (i >= 32 && i <= 95 && (i - 32) % 4 == 3) text += " | ";
    if (i == 95) text += " ||  |";
    if (i == 99 || i == 103 || i == 107) text += " | ";
  }
  if (labelSwitch == 0) {
    MainWindow& main = Main();
    main.SetIifLabel(0, vb::Hex32(static_cast<int32_t>(IifWord(iif, 96))));
    main.SetIifLabel(1, vb::Hex32(static_cast<int32_t>(IifWord(iif, 100))));
    main.SetIifLabel(2, vb::Hex32(static_cast<int32_t>(IifWord(iif, 104))));
    main.SetIifLabel(3, vb::Hex32(static_cast<int32_t>(IifWord(iif, 32))));
  }
  return text;
}

}  // namespace CamControl
