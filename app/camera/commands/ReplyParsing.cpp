/*
 * Turns hexadecimal characters of a reply into numbers and builds the register query. HexToLong
 * does the parsing, and HexStringToIntArray calls it once per pair of characters. Bad input gives
 * 0 or a shortened number, not an error, so a caller cannot tell it from a real 0.
 */
#include "commands/ReplyParsing.h"

#include <cmath>

#include "texts/Formatting.h"

namespace CamControl {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int32_t HexToLong(const std::string& reply, int16_t start, int16_t count) {
  if (start < 1 || count < 0) return 0;
  const size_t from = static_cast<size_t>(start - 1);
  if (from >= reply.size()) return 0;
  const std::string part = reply.substr(from, static_cast<size_t>(count));
  uint32_t value = 0;
  int digits = 0;
  for (char c : part) {
    const int digit = HexDigit(c);
    if (digit < 0) break;
    // Leading zeros count as digits too, so nine zeros followed by a 1 also give 0.
    if (++digits > 8) return 0;
    // Unsigned arithmetic lets eight digits fill all 32 bits without signed overflow.
    value = value * 16u + static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

std::string BuildSettingsQuery(int16_t registerNumber) {
  return ":m" + KGRAB::FormatHexPadded(registerNumber, 1) + "?";
}

void HexStringToIntArray(const std::string& text, std::span<int16_t> values) {
  // i = 0 to len / 2 - 1, the bound rounded halves to even: a last single
  // character is read alone only when the rounding reaches it.
  const int64_t last = static_cast<int64_t>(std::nearbyint(text.size() / 2.0 - 1));
  // Length 5 gives 1.5, rounded to 2, so the fifth character is read alone; length 3 gives 0.5,
  // rounded to 0, so the third is left out. An empty text gives -1 and the loop does not run.
  for (int64_t i = 0; i <= last && i < static_cast<int64_t>(values.size()); ++i) {
    values[static_cast<size_t>(i)] = static_cast<int16_t>(HexToLong(text, static_cast<int16_t>(2 * i + 1), 2));
  }
}

}  // namespace CamControl
