#pragma once

#include <QRgb>
#include <cstdint>

// The row kernels of the stretched copy: a run of pixels of one display
// bitmap row made into opaque 32-bit pixels (grey through the grey ramp or
// any table, 24-bit and 32-bit blue, green, red), a run of 32-bit pixels each
// repeated a whole number of times, and a pick through a column table. Each
// exists for the plain instruction set, for AVX2 and for AVX-512 (F, BW,
// VL); all give the same pixels. The grey ramp and the 24-bit rows are the
// pixel rows the converters share (img/bayer/rows/PixelRows.h). The caller picks a set once (the widest the
// processor has, by its feature bits at run time: no multi-target clones, so
// a build without them changes nothing here). Pure functions.
enum class PictorSimd { Plain = 0, Avx2 = 1, Avx512 = 2 };

struct PictorRowKernels {
  // out[i] = 0xFF000000 | in[i] x 0x010101, for i < n.
  void (*grey)(const uint8_t* in, uint32_t* out, int32_t n);
  // out[i] = table[in[i]] (256 entries).
  void (*table)(const uint8_t* in, const QRgb* table, uint32_t* out, int32_t n);
  // 3 bytes (blue, green, red) a pixel to 0xFFRRGGBB.
  void (*bgr)(const uint8_t* in, uint32_t* out, int32_t n);
  // 4 bytes (blue, green, red, any) a pixel to 0xFFRRGGBB.
  void (*bgrx)(const uint8_t* in, uint32_t* out, int32_t n);
  // Each of in[0 ... n - 1] written `times` times in a row (times >= 1).
  void (*repeat)(const uint32_t* in, uint32_t* out, int32_t n, int32_t times);
  // out[i] = in[columns[i] - base].
  void (*pick)(const uint32_t* in, const int32_t* columns, int32_t base, uint32_t* out, int32_t n);
  // bgr with streaming stores where the set has them (AVX2), for a paint far
  // larger than the caches that reads none of its output back: the same
  // pixels, fenced before it returns.
  void (*bgrStream)(const uint8_t* in, uint32_t* out, int32_t n);
};

// Whether this processor (and this build) runs a set.
bool PictorSimdAvailable(PictorSimd simd);
// The widest set available.
PictorSimd PictorBestSimd();
// The kernels of a set; an unavailable set gives the plain kernels.
const PictorRowKernels& PictorKernels(PictorSimd simd);
