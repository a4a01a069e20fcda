#pragma once

// Line loops of the YUV converters: studio-range YUV to RGB by the common
// 8-bit integer form of the ITU-R BT.601 conversion, each result saturated to
// 0..255. No filter applies.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "QvPixelLines.h"

namespace qv_lines {

inline uint32_t Saturate(int32_t value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); }

template <class Out>
inline void PutYuv(const Out& out, size_t i, int32_t y, int32_t u, int32_t v) {
  const int32_t c = y - 16;
  const int32_t d = u - 128;
  const int32_t e = v - 128;
  out.Rgb(i, Saturate((298 * c + 409 * e + 128) >> 8), Saturate((298 * c - 100 * d - 208 * e + 128) >> 8),
          Saturate((298 * c + 516 * d + 128) >> 8));
}

// Sample j of a line as an 8-bit value.
struct YuvByteSample {
  int32_t operator()(const unsigned char* line, ptrdiff_t j) const { return line[j]; }
};
struct YuvShiftedWordSample {
  uint32_t shift;
  int32_t operator()(const unsigned char* line, ptrdiff_t j) const {
    return static_cast<int32_t>((Word(line + 2 * j) >> shift) & 0xFF);
  }
};
struct YuvHighByteSample {
  int32_t operator()(const unsigned char* line, ptrdiff_t j) const { return line[2 * j + 1]; }
};

// 4:2:2: pairs of pixels in four samples Y0, U, Y1, V. Exactly n pixels are
// written; the last pixel of an odd n has no V sample inside the line and is
// converted with V = 128.
template <class Out, class Sample>
inline void Yuv422Line(const unsigned char* source, unsigned char* destination, uint32_t n, const State& state,
                       Sample sample) {
  const Out out(destination, state);
  const size_t pairs = n / 2;
  for (size_t k = 0; k < pairs; ++k) {
    const ptrdiff_t j = static_cast<ptrdiff_t>(4 * k);
    const int32_t u = sample(source, j + 1);
    const int32_t v = sample(source, j + 3);
    PutYuv(out, 2 * k, sample(source, j), u, v);
    PutYuv(out, 2 * k + 1, sample(source, j + 2), u, v);
  }
  if (n % 2 != 0) {
    const int32_t j = static_cast<int32_t>(4 * pairs);
    PutYuv(out, n - 1, sample(source, j), sample(source, j + 1), 128);
  }
}

// One 4:2:2 pixel; its place in its pair is taken from its address (the
// frame starts at a multiple of the pair size): the first pixel of a pair is
// followed by U and V, the second has U just before and V just after it.
template <class Out, class Sample>
inline void Yuv422Pixel(const unsigned char* source, unsigned char* destination, const State& state, Sample sample,
                        uintptr_t pairBytes) {
  const Out out(destination, state);
  if (reinterpret_cast<uintptr_t>(source) % pairBytes == 0) {
    PutYuv(out, 0, sample(source, 0), sample(source, 1), sample(source, 3));
  } else {
    PutYuv(out, 0, sample(source, 0), sample(source, -1), sample(source, 1));
  }
}

// 4:4:4: three bytes per pixel, Y, U and V at the given positions.
template <class Out>
inline void Yuv444Line(const unsigned char* source, unsigned char* destination, uint32_t n, const State& state,
                       uint32_t yOffset, uint32_t uOffset, uint32_t vOffset) {
  const Out out(destination, state);
  for (uint32_t i = 0; i < n; ++i) {
    const unsigned char* p = source + 3 * i;
    PutYuv(out, i, p[yOffset], p[uOffset], p[vOffset]);
  }
}

}  // namespace qv_lines
