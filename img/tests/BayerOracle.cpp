/*
 * Computes the expected output frame of a Bayer conversion one pixel at a time. Convert first
 * limits the region to both frames, then either copies the colours of each 2 x 2 cell to its four
 * pixels or averages neighbours in a 3 x 3 window. In both cases Sample reads the raw values,
 * Value sends them through the filter and Put stores the pixel. Pattern flags matter only when
 * averaging; cell copying goes by rggbFamily alone.
 */
#include "BayerOracle.h"

#include <algorithm>
#include <array>
#include <string>

#include "QvRGBFilter.h"

namespace oracle {
namespace {

constexpr uint32_t kGRBG = 0x10, kGBRG = 0x20, kRGGB = 0x40, kBGGR = 0x80, kInterpolate = 0x100;

// The values index the sum, count and rgb arrays in Convert, and Put expects this order.
enum Channel { kRed = 0, kGreen = 1, kBlue = 2 };

uint32_t SourceBytes(Kind k) { return k == Kind::Byte8 ? 1 : 2; }

unsigned Sample(const Conversion& c, const unsigned char* source, uint32_t x, uint32_t y) {
  const unsigned char* p = source + size_t{y} * c.sourceWidth * SourceBytes(c.kind) + size_t{x} * SourceBytes(c.kind);
  switch (c.kind) {
    case Kind::Word16:
      return p[0] + 256u * p[1];
    case Kind::Normalized16:
      // Only the high byte of a normalized word counts: 0xABC0 gives 0xAB.
      return p[1];
    case Kind::Byte8:
      return p[0];
  }
  return 0;
}

// The channel value of a raw value (a sample or a mean).
unsigned Value(const Conversion& c, const QvRGBFilter& f, Channel channel, unsigned raw) {
  if (c.kind != Kind::Word16) {
    return channel == kRed ? f.GetRedValue8(raw) : channel == kGreen ? f.GetGreenValue8(raw) : f.GetBlueValue8(raw);
  }
  // Raw values past the table use its last entry: with 4096 entries, 65535 reads entry 4095.
  const unsigned index = std::min<unsigned>(raw, f.GetEntryCount() - 1);
  const unsigned entry = channel == kRed     ? f.GetRedValue16(index)
                         : channel == kGreen ? f.GetGreenValue16(index)
                                             : f.GetBlueValue16(index);
  if (c.out == Out::RGB48) return entry;
  // Masking drops higher bits instead of saturating: with shift 4, an entry of 0x1ABC gives 0xAB.
  return (entry >> (c.shift & 31)) & 0xFF;
}

void Put(const Conversion& c, std::vector<unsigned char>& d, uint32_t x, uint32_t y, const unsigned rgb[3]) {
  const unsigned r = rgb[0], g = rgb[1], b = rgb[2];
  if (c.out == Out::RGB24Planar) {
    const size_t plane = size_t{c.destinationWidth} * c.destinationHeight;
    // Planes are sized by the destination, but their lines are source-width long and carry no
    // padding. With source width 10 and a 14 x 2 destination, pixel (0, 1) lies at 10, 38 and 66.
    const size_t at = size_t{y} * c.sourceWidth + x;
    d.at(at) = static_cast<unsigned char>(r);
    d.at(plane + at) = static_cast<unsigned char>(g);
    d.at(2 * plane + at) = static_cast<unsigned char>(b);
    return;
  }
  const uint32_t bpp = BytesPerPixel(c.out);
  const size_t at = size_t{y} * (size_t{c.destinationWidth} * bpp + c.padding) + size_t{x} * bpp;
  std::array<unsigned, 6> bytes{};
  switch (c.out) {
    case Out::RGB16: {
      // Five, six and five bits: r 0xFF, g 0x80, b 0x08 make 0xFC01, stored low byte first.
      const unsigned w = ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3);
      bytes = {w & 0xFF, w >> 8};
      break;
    }
    case Out::RGB24:
      bytes = {r, g, b};
      break;
    case Out::RGB32:
      bytes = {b, g, r, 0};
      break;
    case Out::RGB48:
      bytes = {r & 0xFF, r >> 8, g & 0xFF, g >> 8, b & 0xFF, b >> 8};
      break;
    case Out::RGB24Planar:
      break;
  }
  for (uint32_t i = 0; i < bpp; ++i) d.at(at + i) = static_cast<unsigned char>(bytes[i]);
}

// The mosaic's four colours: columns 0 and 1 of even lines, then of odd lines.
std::string Pattern(const Conversion& c) {
  uint32_t flags = c.flags;
  // Without a pattern flag the family decides. If several are set, the tests below let the lowest
  // bit win, so 0x60 means GBRG.
  if ((flags & (kGRBG | kGBRG | kRGGB | kBGGR)) == 0) flags |= c.rggbFamily ? kRGGB : kGRBG;
  if (flags & kGRBG) return "GRBG";
  if (flags & kGBRG) return "GBRG";
  if (flags & kRGGB) return "RGGB";
  return "BGGR";
}

Channel ColourOf(char letter) { return letter == 'R' ? kRed : letter == 'G' ? kGreen : kBlue; }

}  // namespace

uint32_t BytesPerPixel(Out out) {
  switch (out) {
    case Out::RGB16:
      return 2;
    case Out::RGB24:
      return 3;
    case Out::RGB24Planar:
      return 3;
    case Out::RGB32:
      return 4;
    case Out::RGB48:
      return 6;
  }
  return 0;
}

size_t DestinationSize(const Conversion& c) {
  if (c.out == Out::RGB24Planar) return size_t{3} * c.destinationWidth * c.destinationHeight;
  return size_t{c.destinationHeight} * (size_t{c.destinationWidth} * BytesPerPixel(c.out) + c.padding);
}

void Convert(const Conversion& c, const QvRGBFilter& f, const unsigned char* source, std::vector<unsigned char>& d) {
  // The region, limited to both frames (and, for planes of source-width lines,
  // to the lines that fit in a plane).
  const uint32_t n = std::min({c.width, c.sourceWidth, c.destinationWidth});
  uint32_t lines = std::min({c.lines, c.sourceHeight, c.destinationHeight});
  if (c.out == Out::RGB24Planar && n > 0) {
    const size_t plane = size_t{c.destinationWidth} * c.destinationHeight;
    // The last line needs only n pixels, not a full source line. With a plane of 20, n = 4 and
    // source width 10, (20 - 4) / 10 + 1 = 2 lines fit. The test for plane < n keeps the
    // subtraction from wrapping.
    const size_t fitting = plane < n ? 0 : (plane - n) / c.sourceWidth + 1;
    lines = static_cast<uint32_t>(std::min<size_t>(lines, fitting));
  }

  const bool interpolate = (c.flags & kInterpolate) != 0 && c.out != Out::RGB24Planar;
  if (!interpolate) {
    // Each whole 2 x 2 cell gives four pixels sharing its red and blue; an odd
    // last line or column is not converted.
    for (uint32_t y = 0; y + 1 < lines; y += 2) {
      for (uint32_t x = 0; x + 1 < n; x += 2) {
        const unsigned a = Sample(c, source, x, y), b = Sample(c, source, x + 1, y);
        const unsigned e = Sample(c, source, x, y + 1), g = Sample(c, source, x + 1, y + 1);
        unsigned red, blue, green0, green1;
        if (c.rggbFamily) {
          red = a, green0 = b, green1 = e, blue = g;
        } else {
          green0 = a, red = b, blue = e, green1 = g;
        }
        // Green is shared down a column, not along a line: the left pixels take green0 and the
        // right ones green1, on both lines.
        const unsigned left[3] = {Value(c, f, kRed, red), Value(c, f, kGreen, green0), Value(c, f, kBlue, blue)};
        const unsigned right[3] = {Value(c, f, kRed, red), Value(c, f, kGreen, green1), Value(c, f, kBlue, blue)};
        for (uint32_t line = y; line < y + 2; ++line) {
          Put(c, d, x, line, left);
          Put(c, d, x + 1, line, right);
        }
      }
    }
    return;
  }

  // From 2 x 2 upwards every window holds a whole cell of the mosaic, so each colour has at least
  // one neighbour or is the pixel's own, and the division below never meets a zero count.
  if (n < 2 || lines < 2) return;
  const std::string pattern = Pattern(c);
  auto colour = [&](int64_t x, int64_t y) { return ColourOf(pattern[2 * (y & 1) + (x & 1)]); };
  for (uint32_t y = 0; y < lines; ++y) {
    for (uint32_t x = 0; x < n; ++x) {
      // Own colour from the sample; each other colour the mean, rounded down,
      // of the neighbours of that colour in the 3 x 3 window that lie inside
      // the converted region.
      unsigned sum[3] = {}, count[3] = {};
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          // Signed 64-bit coordinates let the neighbour left of column 0 become -1 and be skipped
          // instead of wrapping.
          const int64_t xx = int64_t{x} + dx, yy = int64_t{y} + dy;
          if ((dx == 0 && dy == 0) || xx < 0 || yy < 0 || xx >= n || yy >= lines) continue;
          const Channel ch = colour(xx, yy);
          sum[ch] += Sample(c, source, static_cast<uint32_t>(xx), static_cast<uint32_t>(yy));
          ++count[ch];
        }
      }
      const Channel own = colour(x, y);
      unsigned rgb[3];
      for (int ch = 0; ch < 3; ++ch) {
        // The mean is taken before the filter is applied: neighbours 10 and 13 give raw value 11,
        // which Value then looks up.
        const unsigned raw = ch == own ? Sample(c, source, x, y) : sum[ch] / count[ch];
        rgb[ch] = Value(c, f, static_cast<Channel>(ch), raw);
      }
      Put(c, d, x, y, rgb);
    }
  }
}

}  // namespace oracle
