/*
 * Reads separated number fields by moving one cursor through the text. ScanFields checks the
 * separators and leaves each number to ScanNumber, which moves the cursor only when it found a
 * digit. Text after the last field is not looked at.
 */
#include "TextScan.h"

#include <cctype>

namespace qvcom {

namespace {

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One conversion: blanks skipped, then an optional sign, an optional 0x for
// hexadecimal, and at least one digit, within `width` characters.
bool ScanNumber(const char*& p, bool hex, int width, uint32_t& value) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  int left = width > 0 ? width : 1 << 30;
  const char* q = p;
  bool negative = false;
  if (left > 0 && (*q == '+' || *q == '-')) {
    negative = *q == '-';
    ++q;
    --left;
  }
  // The prefix counts towards the width and is taken only if a digit follows within it. With width
  // 2, "0x1" therefore reads as 0 and stops at the "x".
  if (hex && left >= 3 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && DigitValue(q[2], true) >= 0) {
    q += 2;
    left -= 2;
  }
  uint32_t v = 0;
  int digits = 0;
  while (left > 0 && DigitValue(*q, hex) >= 0) {
    v = v * (hex ? 16u : 10u) + static_cast<uint32_t>(DigitValue(*q, hex));
    ++q;
    --left;
    ++digits;
  }
  if (digits == 0) return false;
  // A minus sign wraps as in scanf: "-1" gives 0xFFFFFFFF.
  value = negative ? static_cast<uint32_t>(0u - v) : v;
  p = q;
  return true;
}

}  // namespace

int ScanFields(const char* text, char separator, int count, bool hex, int width, uint32_t* out) {
  if (text == nullptr) return 0;
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      // Fields before i are already stored in out, so a caller has to check the count before using
      // them.
      if (*p != separator) return i;
      ++p;
    }
    if (!ScanNumber(p, hex, width, out[i])) return i;
  }
  return count;
}

}  // namespace qvcom
