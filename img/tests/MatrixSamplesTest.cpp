// Known samples through every converter the factory holds, compared with a
// model of the formats written from their tables: how each source format lays
// out its samples (words, packing, taps, fields) and which bits reach each
// destination (the grey depth shifts, the packed unpacking, the RGB channel
// rules, the YUV formula). The model shares nothing with the converters.
//
// The Bayer sources that differ from their plain form only by packing,
// fields or taps are checked against the plain form's converter on the
// unpacked, de-interlaced or re-ordered frame; the demosaicing itself is
// checked by the Bayer tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ConvertHelpers.h"
#include "QvPixelTypeFactory.h"
#include "QvRegistryContents.h"

namespace {

constexpr uint32_t kW = 8, kH = 4;
constexpr uint32_t kGrey8 = 0x10001;
constexpr uint32_t kRgb16 = 0x20001, kRgb24 = 0x20002, kPlanar = 0x820002, kRgb32 = 0x20003;

uint32_t Low(uint32_t id) { return id & 0xFF; }
bool Has(uint32_t id, uint32_t bit) { return (id & bit) != 0; }
bool IsGrey(uint32_t id) { return Has(id, 0x10000); }
bool IsYuv(uint32_t id) { return Has(id, 0x40000); }
bool IsBayer(uint32_t id) { return Has(id, 0x20000) && Low(id) >= 0x10 && Low(id) <= 0x15; }
bool IsPacked(uint32_t id) { return Has(id, 0x400000) && (IsGrey(id) || IsBayer(id)); }
bool IsDisplay(uint32_t id) { return id == kRgb16 || id == kRgb24 || id == kPlanar || id == kRgb32; }

// The tap order of an identifier's tap bits (0 without one).
uint32_t TapOrder(uint32_t id) {
  switch (id & 0xF000000) {
    case 0x1000000:
      return 1;
    case 0x2000000:
      return 2;
    case 0x4000000:
      return 3;
    case 0x8000000:
      return 4;
    default:
      return 0;
  }
}

// Grey depth of a word format: 10, 12, 14 with the sample in the low bits,
// 16 for a 16-bit or normalized word (the sample from bit 15 down).
uint32_t GreyDepth(uint32_t id) {
  if (Has(id, 0x100000) || Low(id) == 5) return 16;
  return Low(id) == 2 ? 10 : Low(id) == 3 ? 12 : 14;
}

// Bits of a packed sample's field that carry data.
uint32_t PackedDepth(uint32_t id) { return (Low(id) == 2 || Low(id) == 0x11 || Low(id) == 0x14) ? 10 : 12; }

uint32_t SourceBytesPerPixel(uint32_t id) {
  if (IsYuv(id)) return Low(id) == 1 ? 2 : Low(id) == 2 ? 4 : 3;
  if (IsGrey(id) || IsBayer(id)) return (Low(id) == 1 || Low(id) == 0x10 || Low(id) == 0x13) ? 1 : 2;
  switch (Low(id)) {
    case 1:
      return 2;
    case 2:
      return 3;
    case 3:
      return 4;
    case 4:
      return 6;
    default:
      return 8;
  }
}

uint32_t SourceLineBytes(uint32_t id) { return IsPacked(id) ? kW / 2 * 3 : kW * SourceBytesPerPixel(id); }

// Varied bytes; packed frames keep the two unused bits of each 10-bit field 0.
Bytes SourceFrame(uint32_t id) {
  Bytes bytes(SourceLineBytes(id) * kH);
  uint32_t x = 0x9E3779B9u ^ id;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<unsigned char>(x >> 24);
  }
  if (IsPacked(id) && PackedDepth(id) == 10) {
    for (size_t g = 0; g + 2 < bytes.size(); g += 3) {
      bytes[g + 1] &= 0xF3;  // bits 10, 11 of the first field
      bytes[g + 2] &= 0x3F;  // bits 10, 11 of the second
    }
  }
  return bytes;
}

// The buffer line that holds picture line y.
uint32_t BufferLine(uint32_t id, uint32_t y) {
  if (!Has(id, 0x200000)) return y;
  return y % 2 == 0 ? y / 2 : kH / 2 + y / 2;
}

// The source position (0 .. kW-1 in tap order) of picture column x.
uint32_t SourcePosition(uint32_t id, uint32_t x) {
  const uint32_t n = kW, h = kW / 2;
  for (uint32_t k = 0; k < h; ++k) {
    uint32_t first = 2 * k, second = 2 * k + 1;
    switch (TapOrder(id)) {
      case 1:
        first = k, second = h + k;
        break;
      case 2:
        first = k, second = n - 1 - k;
        break;
      case 3:
        first = h - 1 - k, second = h + k;
        break;
      case 4:
        first = h - 1 - k, second = n - 1 - k;
        break;
      default:
        break;
    }
    if (first == x) return 2 * k;
    if (second == x) return 2 * k + 1;
  }
  return x;
}

uint32_t Word(const unsigned char* p) { return p[0] | p[1] << 8; }

// The sample of packed position p of a line: the 24-bit group holds the
// first in bits 0-11 and the second in bits 12-23.
uint32_t PackedField(const unsigned char* line, uint32_t p) {
  const unsigned char* g = line + p / 2 * 3;
  const uint32_t group = g[0] | g[1] << 8 | g[2] << 16;
  return p % 2 == 0 ? group & 0xFFF : group >> 12;
}

struct Rgb {
  int r, g, b, x;
};

int Clamp(int v) { return std::min(255, std::max(0, v)); }

Rgb FromYuv(int y, int u, int v) {
  const int c = y - 16, d = u - 128, e = v - 128;
  return {Clamp((298 * c + 409 * e + 128) >> 8), Clamp((298 * c - 100 * d - 208 * e + 128) >> 8),
          Clamp((298 * c + 516 * d + 128) >> 8), 0};
}

// What reaches an 8-bit display channel from picture pixel (y, x).
Rgb DisplayValue(uint32_t id, const Bytes& frame, uint32_t y, uint32_t x) {
  const unsigned char* line = frame.data() + BufferLine(id, y) * SourceLineBytes(id);
  const uint32_t p = SourcePosition(id, x);
  if (IsGrey(id)) {
    int g;
    if (Low(id) == 1) {
      g = line[p];
    } else if (IsPacked(id)) {
      g = static_cast<int>((PackedField(line, p) >> (PackedDepth(id) - 8)) & 0xFF);
    } else {
      g = static_cast<int>((Word(line + 2 * p) >> (GreyDepth(id) - 8)) & 0xFF);
    }
    return {g, g, g, g};
  }
  if (IsYuv(id)) {
    if (Low(id) == 1) {
      const unsigned char* pair = line + p / 2 * 4;
      return FromYuv(pair[p % 2 == 0 ? 0 : 2], pair[1], pair[3]);
    }
    if (Low(id) == 2) {
      const unsigned char* pair = line + p / 2 * 8;
      auto sample = [&](int i) {
        const uint32_t w = Word(pair + 2 * i);
        return static_cast<int>(Has(id, 0x100000) ? w >> 8 : (w >> 2) & 0xFF);
      };
      return FromYuv(sample(p % 2 == 0 ? 0 : 2), sample(1), sample(3));
    }
    const unsigned char* px = line + 3 * p;
    const bool crcb = Low(id) == 5;  // Y, Cr, Cb
    return FromYuv(px[0], px[crcb ? 2 : 1], px[crcb ? 1 : 2]);
  }
  const unsigned char* px = line + SourceBytesPerPixel(id) * p;
  switch (Low(id)) {
    case 1: {
      const uint32_t w = Word(px);
      return {static_cast<int>(((w >> 11) & 0x1F) << 3), static_cast<int>(((w >> 5) & 0x3F) << 2),
              static_cast<int>((w & 0x1F) << 3), 0};
    }
    case 2:
      return {px[0], px[1], px[2], 0};
    case 3:
      return {px[0], px[1], px[2], px[3]};
    default: {
      auto channel = [&](int i) {
        const uint32_t w = Word(px + 2 * i);
        return static_cast<int>(Has(id, 0x100000) ? w >> 8 : (w >> 2) & 0xFF);
      };
      return {channel(0), channel(1), channel(2), 0};
    }
  }
}

// The 16-bit grey word that a grey destination of depth `to` gets: the
// sample moved from its own depth to that one (left shifts lose what passes
// bit 15).
uint32_t GreyWord(uint32_t id, const Bytes& frame, uint32_t y, uint32_t x, uint32_t to) {
  const unsigned char* line = frame.data() + BufferLine(id, y) * SourceLineBytes(id);
  const uint32_t p = SourcePosition(id, x);
  const uint32_t from = IsPacked(id) ? PackedDepth(id) : GreyDepth(id);
  const uint32_t sample = IsPacked(id) ? PackedField(line, p) : Word(line + 2 * p);
  return to >= from ? (sample << (to - from)) & 0xFFFF : sample >> (from - to);
}

void Put(Bytes& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The frame the model gives for a pair; false when the pair is outside it.
bool Model(uint32_t source, uint32_t destination, const Bytes& frame, Bytes& out) {
  const bool greyWords = IsGrey(destination) && Low(destination) != 1;
  if (Has(source, 0x200000) && destination == (source & ~0x200000u) && destination != kGrey8 && !greyWords) {
    // An identity: the same bytes, fields put together.
    const uint32_t line = SourceLineBytes(source);
    out.assign(line * kH, 0);
    for (uint32_t y = 0; y < kH; ++y)
      std::copy_n(frame.begin() + BufferLine(source, y) * line, line, out.begin() + y * line);
    return true;
  }
  if (IsDisplay(destination)) {
    const uint32_t size = destination == kRgb16 ? 2 : destination == kRgb32 ? 4 : 3;
    out.assign(size * kW * kH, 0);
    for (uint32_t y = 0; y < kH; ++y) {
      for (uint32_t x = 0; x < kW; ++x) {
        const size_t i = y * kW + x;
        if (source == kRgb16 && destination == kRgb16) {  // a copy of the words
          Put(out, 2 * i, Word(frame.data() + 2 * (y * kW + x)), 2);
          continue;
        }
        const Rgb c = DisplayValue(source, frame, y, x);
        if (destination == kRgb16) {
          Put(out, 2 * i, (c.r & 0xF8) << 8 | (c.g & 0xFC) << 3 | c.b >> 3, 2);
        } else if (destination == kRgb24) {
          out[3 * i] = c.r, out[3 * i + 1] = c.g, out[3 * i + 2] = c.b;
        } else if (destination == kRgb32) {
          out[4 * i] = c.b, out[4 * i + 1] = c.g, out[4 * i + 2] = c.r, out[4 * i + 3] = c.x;
        } else {
          out[i] = c.r, out[kW * kH + i] = c.g, out[2 * kW * kH + i] = c.b;
        }
      }
    }
    return true;
  }
  if (destination == kGrey8 && IsGrey(source)) {
    out.assign(kW * kH, 0);
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x)
        out[y * kW + x] = static_cast<unsigned char>(DisplayValue(source, frame, y, x).g);
    return true;
  }
  if (greyWords && IsGrey(source)) {
    out.assign(2 * kW * kH, 0);
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x)
        Put(out, 2 * (y * kW + x), GreyWord(source, frame, y, x, GreyDepth(destination)), 2);
    return true;
  }
  return false;
}

std::string FirstDifference(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return ": sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      return ": byte " + std::to_string(i) + " is " + std::to_string(a[i]) + ", the tables give " +
             std::to_string(b[i]);
  return "";
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%#x", v);
  return text;
}

Bytes ThroughFactory(uint32_t source, uint32_t destination, const Bytes& frame) {
  return ConvertFrame(QvPixelTypeFactory::GetConverter(QvPixelTypeID(source), QvPixelTypeID(destination)), frame, kW,
                      kH);
}

TEST(MatrixSamples, EveryGreyRgbAndYuvPairGivesWhatTheFormatTablesSay) {
  size_t checked = 0;
  for (const auto& [source, destination] : QvRegisteredConverterPairs()) {
    if (IsBayer(source) || (source & 0xFF) == 0xEE) continue;
    const Bytes frame = SourceFrame(source);
    Bytes expected;
    ASSERT_TRUE(Model(source, destination, frame, expected)) << Hex(source) << " to " << Hex(destination);
    const Bytes got = ThroughFactory(source, destination, frame);
    EXPECT_TRUE(got == expected) << Hex(source) << " to " << Hex(destination) << FirstDifference(got, expected);
    ++checked;
  }
  EXPECT_EQ(checked, 341u);
}

// The plain Bayer identifier a packed, interlaced or dual-tap one stands
// for, with the frame in that plain layout. Packed frames bound for
// normalized RGB48 stand for the normalized identifier (samples from bit 15
// down).
uint32_t PlainBayer(uint32_t id, uint32_t destination, const Bytes& frame, Bytes& plain) {
  const bool normalize = IsPacked(id) && destination == 0x120004;
  const uint32_t base = (id & ~(0x200000u | 0x400000u | 0xF000000u)) | (normalize ? 0x100000u : 0u);
  plain.assign(kW * kH * SourceBytesPerPixel(base), 0);
  for (uint32_t y = 0; y < kH; ++y) {
    const unsigned char* line = frame.data() + BufferLine(id, y) * SourceLineBytes(id);
    for (uint32_t x = 0; x < kW; ++x) {
      const uint32_t p = SourcePosition(id, x);
      const size_t at = y * kW + x;
      if (SourceBytesPerPixel(base) == 1) {
        plain[at] = line[p];
      } else {
        uint32_t w = IsPacked(id) ? PackedField(line, p) & ((1u << PackedDepth(id)) - 1) : Word(line + 2 * p);
        if (normalize) w <<= 16 - PackedDepth(id);
        Put(plain, 2 * at, w, 2);
      }
    }
  }
  return base;
}

TEST(MatrixSamples, PackedInterlacedAndDualTapBayerFramesReachTheirPlainConverters) {
  size_t checked = 0;
  for (const auto& [source, destination] : QvRegisteredConverterPairs()) {
    if (!IsBayer(source) || (source & 0xF600000) == 0) continue;
    const Bytes frame = SourceFrame(source);
    Bytes plain;
    const uint32_t base = PlainBayer(source, destination, frame, plain);
    const Bytes got = ThroughFactory(source, destination, frame);
    if (destination == base) {
      EXPECT_TRUE(got == plain) << Hex(source) << " to " << Hex(destination);
    } else {
      ASSERT_TRUE(QvPixelTypeFactory::HasConverter(QvPixelTypeID(base), QvPixelTypeID(destination)))
          << Hex(base) << " to " << Hex(destination);
      EXPECT_TRUE(got == ThroughFactory(base, destination, plain)) << Hex(source) << " to " << Hex(destination);
    }
    ++checked;
  }
  EXPECT_GT(checked, 100u);
}

TEST(MatrixSamples, YuvOverAGridOfSamplesFollowsTheFormula) {
  // Every combination of Y, U and V on a grid through the 4:4:4 converters
  // to RGB24 and RGB32, against R = (298 C + 409 E + 128) >> 8,
  // G = (298 C - 100 D - 208 E + 128) >> 8, B = (298 C + 516 D + 128) >> 8.
  std::vector<int> grid;
  for (int v = 0; v < 256; v += 17) grid.push_back(v);
  grid.push_back(16);
  grid.push_back(235);
  grid.push_back(240);
  for (uint32_t source : {0x440003u, 0x440005u}) {
    const bool crcb = source == 0x440005u;
    Bytes frame;
    std::vector<Rgb> expected;
    for (int y : grid)
      for (int u : grid)
        for (int v : grid) {
          frame.push_back(static_cast<unsigned char>(y));
          frame.push_back(static_cast<unsigned char>(crcb ? v : u));
          frame.push_back(static_cast<unsigned char>(crcb ? u : v));
          expected.push_back(FromYuv(y, u, v));
        }
    const uint32_t n = static_cast<uint32_t>(expected.size());
    const Bytes rgb24 =
        ConvertFrame(QvPixelTypeFactory::GetConverter(QvPixelTypeID(source), QvPixelTypeID(kRgb24)), frame, n, 1);
    const Bytes rgb32 =
        ConvertFrame(QvPixelTypeFactory::GetConverter(QvPixelTypeID(source), QvPixelTypeID(kRgb32)), frame, n, 1);
    int wrong = 0;
    for (uint32_t i = 0; i < n && wrong < 5; ++i) {
      const Rgb& c = expected[i];
      const bool ok = rgb24[3 * i] == c.r && rgb24[3 * i + 1] == c.g && rgb24[3 * i + 2] == c.b &&
                      rgb32[4 * i] == c.b && rgb32[4 * i + 1] == c.g && rgb32[4 * i + 2] == c.r &&
                      rgb32[4 * i + 3] == 0;
      if (!ok) {
        ++wrong;
        ADD_FAILURE() << Hex(source) << " Y " << int(frame[3 * i]) << " bytes " << int(frame[3 * i + 1]) << " "
                      << int(frame[3 * i + 2]) << ": got " << int(rgb24[3 * i]) << " " << int(rgb24[3 * i + 1]) << " "
                      << int(rgb24[3 * i + 2]) << ", formula " << c.r << " " << c.g << " " << c.b;
      }
    }
  }
}

}  // namespace
