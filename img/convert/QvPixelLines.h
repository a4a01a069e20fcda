#pragma once

// Building blocks of the converters' line loops: writers for the destination
// layouts, readers of little-endian words, and the tap-order placement of
// dual-tap lines. Everything is inline so that each converter's loop is
// compiled (and vectorised) for its own combination of source and destination.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "QvPixelConverter.h"

namespace qv_lines {

using State = QvPixelConverter::ConvertState;

inline uint16_t Word(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline void PutWord(unsigned char* p, uint32_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
}

inline uint32_t Rgb565(uint32_t r, uint32_t g, uint32_t b) { return ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3); }

// One 16-bit word per pixel, 5-6-5.
class Rgb16Out {
 public:
  Rgb16Out(unsigned char* line, const State&) : m_line(line) {}
  void Grey(size_t i, uint32_t g) const { PutWord(m_line + 2 * i, Rgb565(g, g, g)); }
  void Rgb(size_t i, uint32_t r, uint32_t g, uint32_t b, uint32_t = 0) const {
    PutWord(m_line + 2 * i, Rgb565(r, g, b));
  }

 private:
  unsigned char* m_line;
};

// Three bytes red, green, blue.
class Rgb24Out {
 public:
  Rgb24Out(unsigned char* line, const State&) : m_line(line) {}
  void Grey(size_t i, uint32_t g) const { Rgb(i, g, g, g); }
  void Rgb(size_t i, uint32_t r, uint32_t g, uint32_t b, uint32_t = 0) const {
    unsigned char* p = m_line + 3 * i;
    p[0] = static_cast<unsigned char>(r);
    p[1] = static_cast<unsigned char>(g);
    p[2] = static_cast<unsigned char>(b);
  }

 private:
  unsigned char* m_line;
};

// Four bytes blue, green, red, x; a grey pixel has its value in all four.
class Rgb32Out {
 public:
  Rgb32Out(unsigned char* line, const State&) : m_line(line) {}
  void Grey(size_t i, uint32_t g) const {
    uint32_t v = g & 0xFF;
    v |= v << 8;
    v |= v << 16;
    std::memcpy(m_line + 4 * i, &v, 4);  // four equal bytes: the same in any byte order
  }
  void Rgb(size_t i, uint32_t r, uint32_t g, uint32_t b, uint32_t x = 0) const {
    unsigned char* p = m_line + 4 * i;
    p[0] = static_cast<unsigned char>(b);
    p[1] = static_cast<unsigned char>(g);
    p[2] = static_cast<unsigned char>(r);
    p[3] = static_cast<unsigned char>(x);
  }

 private:
  unsigned char* m_line;
};

// Red, green and blue planes of one byte per pixel at the state's offsets.
class PlanarOut {
 public:
  PlanarOut(unsigned char* line, const State& state)
      : m_red(line + state.planeOffset[0]), m_green(line + state.planeOffset[1]), m_blue(line + state.planeOffset[2]) {}
  void Grey(size_t i, uint32_t g) const { Rgb(i, g, g, g); }
  void Rgb(size_t i, uint32_t r, uint32_t g, uint32_t b, uint32_t = 0) const {
    m_red[i] = static_cast<unsigned char>(r);
    m_green[i] = static_cast<unsigned char>(g);
    m_blue[i] = static_cast<unsigned char>(b);
  }

 private:
  unsigned char* m_red;
  unsigned char* m_green;
  unsigned char* m_blue;
};

// One byte of grey.
class Grey8Out {
 public:
  Grey8Out(unsigned char* line, const State&) : m_line(line) {}
  void Grey(size_t i, uint32_t g) const { m_line[i] = static_cast<unsigned char>(g); }

 private:
  unsigned char* m_line;
};

// One little-endian 16-bit word of grey.
class Grey16Out {
 public:
  Grey16Out(unsigned char* line, const State&) : m_line(line) {}
  void Word(size_t i, uint32_t w) const { PutWord(m_line + 2 * i, w); }

 private:
  unsigned char* m_line;
};

// The tap order of a source identifier: 0 for plain order, 1 to 4 for the
// four dual-tap read-outs; any combination of several tap bits counts as 0.
inline uint32_t TapOrderOf(const QvPixelTypeID& id) {
  switch (id.GetValue() & 0xF000000) {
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

// Where the two pixels of pair k of an n-pixel dual-tap line go: the first
// tap's pixel to first + k x firstStep, the second tap's to second + k x
// secondStep. With an odd n the pairs leave one position free: spare.
struct TapPlacement {
  int64_t first, firstStep, second, secondStep, spare;
};

inline TapPlacement PlacementFor(uint32_t tapOrder, uint32_t n) {
  const int64_t h = n / 2;
  const int64_t last = static_cast<int64_t>(n) - 1;
  switch (tapOrder) {
    case 1:  // left half from the left edge, right half from the middle
      return {0, 1, h, 1, 2 * h};
    case 2:  // right half read from the right edge leftwards
      return {0, 1, last, -1, h};
    case 3:  // left half read from the middle leftwards
      return {h - 1, -1, h, 1, 2 * h};
    case 4:  // both halves read leftwards
      return {h - 1, -1, last, -1, h};
    default:  // plain order
      return {0, 2, 1, 2, 2 * h};
  }
}

// For the n / 2 pairs of an n-pixel line: pair(k, a, b) reads the two samples
// of pair k, put(position, value) writes one pixel where the tap order puts it.
template <class Pair, class Put>
inline void PlacePairs(uint32_t tapOrder, uint32_t n, Pair pair, Put put) {
  const TapPlacement at = PlacementFor(tapOrder, n);
  const uint32_t pairs = n / 2;
  for (uint32_t k = 0; k < pairs; ++k) {
    uint32_t a, b;
    pair(k, a, b);
    put(static_cast<uint32_t>(at.first + at.firstStep * k), a);
    put(static_cast<uint32_t>(at.second + at.secondStep * k), b);
  }
}

// A 16-bit shift left by count (right by its magnitude when negative); the
// count's low five bits are used and bits past bit 15 are lost.
inline uint32_t ShiftLeft16(uint32_t value, int32_t count) {
  const uint32_t v = count >= 0 ? value << (static_cast<uint32_t>(count) & 31)
                                : value >> (static_cast<uint32_t>(-static_cast<int64_t>(count)) & 31);
  return v & 0xFFFF;
}

}  // namespace qv_lines

namespace qv_lines {

// Grey sample readers: the 8-bit grey value of pixel i of a source line.
struct Grey8Sample {
  uint32_t operator()(const unsigned char* line, size_t i) const { return line[i]; }
};

// A value in the low bits of a 16-bit word, brought to 8 bits by a right
// shift; values beyond the type's range wrap.
struct ShiftedWordSample {
  uint32_t shift;
  uint32_t operator()(const unsigned char* line, size_t i) const { return (Word(line + 2 * i) >> shift) & 0xFF; }
};

// The high byte of a most-significant-bit aligned 16-bit word.
struct HighByteSample {
  uint32_t operator()(const unsigned char* line, size_t i) const { return line[2 * i + 1]; }
};

// Converts n grey pixels of a line into the destination layout Out.
template <class Out, class Sample>
inline void GreyLine(const unsigned char* source, unsigned char* destination, uint32_t n, const State& state,
                     Sample sample) {
  const Out out(destination, state);
  for (size_t i = 0; i < n; ++i) {
    out.Grey(i, sample(source, i));
  }
}

// A shift count of a 16-bit value: counts of 16 and more leave nothing.
inline uint32_t WordShiftCount(uint32_t shift) { return shift < 16 ? shift : 16; }

}  // namespace qv_lines

namespace qv_lines {

// The tap order that a converter from source to destination applies: none
// when the destination itself carries a tap bit.
inline uint32_t TapOrderFor(const QvPixelTypeID& source, const QvPixelTypeID& destination) {
  return destination.HasAny(PIXEL_TYPE_TAP_ORDER_MASK) ? 0 : TapOrderOf(source);
}

// Bytes of n packed pixels: three for every whole pair.
inline uint32_t PackedByteSize(uint32_t n) { return n / 2 * 3; }

// Pair k of a packed line as two overlapping little-endian words: the first
// sample is in bits 0-11 of the first, the second in bits 4-15 of the second.
inline uint32_t FirstPackedWord(const unsigned char* line, uint32_t k) { return Word(line + 3 * k); }
inline uint32_t SecondPackedWord(const unsigned char* line, uint32_t k) { return Word(line + 3 * k + 1); }

}  // namespace qv_lines
