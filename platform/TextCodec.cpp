/*
 * Converts text between Windows-1252 and UTF-8, with a Unicode code point as the step between.
 * kHigh serves both directions: the byte indexes it on the way to UTF-8, and the code point is
 * searched in it on the way back. Neither direction reports an error; what cannot be decoded or
 * held becomes '?' and the conversion goes on.
 */
#include "TextCodec.h"

#include <array>
#include <cstdint>

namespace qv::platform {

namespace {

// Code points of bytes 0x80..0x9F; the rest of the page is Latin-1.
constexpr std::array<uint16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes at most three bytes, so cp must stay below 0x10000; the table and Latin-1 do. Example:
// 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char ToCp1252(uint32_t cp) {
  // Code points 0x80 to 0x9F are left out here because those bytes mean other characters in 1252.
  // The table decides: 0x81 is found at index 1 and gives byte 0x81, while 0x80 is not in it and
  // gives '?'.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size());
  for (unsigned char c : cp1252) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0xA0) {
      AppendUtf8(out, kHigh[c - 0x80]);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = 0;
    size_t length = 0;
    if (c < 0x80) {
      cp = c, length = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, length = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, length = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, length = 4;
    } else {
      out += '?';  // a stray continuation byte or an invalid lead byte
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text is refused here, before the loop could read past
    // it.
    bool valid = i + length <= utf8.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 =
      // 0xE9.
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!valid) {
      out += '?';
      // Only the lead byte is skipped, so the bytes after it are decoded afresh: C3 41 gives "?A"
      // and the 'A' is not lost.
      ++i;
      continue;
    }
    out += ToCp1252(cp);
    i += length;
  }
  return out;
}

}  // namespace qv::platform
