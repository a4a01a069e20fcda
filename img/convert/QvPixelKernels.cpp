/*
 * Widens lines of grey or three-byte pixels to four-byte pixels by handing each call to the shared
 * pixel rows with the layout fixed here. The two enums of sets are translated in both directions,
 * and the stream flag, which StreamFrame can supply from the frame's size, becomes a store mode.
 */
#include "QvPixelKernels.h"

#include "PixelRows.h"

// The rows are the ones the picture's paint runs too (img/bayer/rows): the
// converters name the layouts they need of them.

namespace qv_kernels {
namespace {

pixel_rows::Set RowSet(KernelSet set) {
  switch (set) {
    case KernelSet::Avx2:
      return pixel_rows::Set::Avx2;
    case KernelSet::Avx512:
      return pixel_rows::Set::Avx512;
    // A value outside the enum also lands here, and the plain loop runs on every processor.
    default:
      return pixel_rows::Set::Plain;
  }
}

// Blue, green, red, 0 from red, green, blue.
constexpr bool kReverse = true;
constexpr uint8_t kZero = 0;
// The grey in all four bytes.
constexpr pixel_rows::Fourth kGreyFourth{true, 0};

// 4194304 bytes: a 1024 x 1024 frame of four-byte pixels just reaches it and streams, one line
// fewer does not.
constexpr size_t kStreamFrom = size_t{4} << 20;

pixel_rows::Stores StoresOf(bool stream) { return stream ? pixel_rows::Stores::Stream : pixel_rows::Stores::Cached; }

}  // namespace

bool KernelSetAvailable(KernelSet set) { return pixel_rows::Available(RowSet(set)); }

KernelSet BestKernelSet() {
  switch (pixel_rows::Best()) {
    case pixel_rows::Set::Avx512:
      return KernelSet::Avx512;
    case pixel_rows::Set::Avx2:
      return KernelSet::Avx2;
    default:
      return KernelSet::Plain;
  }
}

bool StreamFrame(size_t frameBytes) { return frameBytes >= kStreamFrom; }

// Source and destination must not overlap: the plain loop takes both as __restrict. Best() keeps
// its first answer, so calling it for each line is cheap.
void Rgb24ToBgr0(const unsigned char* source, unsigned char* destination, size_t n, bool stream) {
  pixel_rows::TriplesToQuads(pixel_rows::Best(), source, destination, n, kReverse, kZero, StoresOf(stream));
}

void GreyToQuad(const unsigned char* source, unsigned char* destination, size_t n, bool stream) {
  pixel_rows::GreyToQuads(pixel_rows::Best(), source, destination, n, kGreyFourth, StoresOf(stream));
}

void Rgb24ToBgr0(KernelSet set, const unsigned char* source, unsigned char* destination, size_t n, bool stream) {
  pixel_rows::TriplesToQuads(RowSet(set), source, destination, n, kReverse, kZero, StoresOf(stream));
}

// The stream flag changes the stores only when the AVX2 rows run.
void GreyToQuad(KernelSet set, const unsigned char* source, unsigned char* destination, size_t n, bool stream) {
  pixel_rows::GreyToQuads(RowSet(set), source, destination, n, kGreyFourth, StoresOf(stream));
}

}  // namespace qv_kernels
