/*
 * Spreads each grey byte over a four-byte pixel. Lines go to the GreyToQuad kernel, single pixels
 * to GreyLine.
 */
#include "QvGrayscale8ToRGB32.h"

#include "QvPixelKernels.h"
#include "QvPixelLines.h"
#include "QvResultCode.h"

QvGrayscale8ToRGB32::QvGrayscale8ToRGB32(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB32, 1, 4, 4, 1) {}

QvGrayscale8ToRGB32::~QvGrayscale8ToRGB32() = default;

uint32_t QvGrayscale8ToRGB32::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                      uint32_t pixelCount) const {
  // A whole frame far larger than the caches goes out past them.
  const ConvertState& state = *m_state;
  // The size tested is the whole frame's, not this line's. size_t widens it before multiplying:
  // 65536 bytes by 65536 lines would wrap to 0 in 32 bits.
  qv_kernels::GreyToQuad(sourceLine, destinationLine, pixelCount,
                         qv_kernels::StreamFrame(size_t{state.destinationLineSize} * state.destinationHeight));
  return QV_RESULT_OK;
}

uint32_t QvGrayscale8ToRGB32::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  qv_lines::GreyLine<qv_lines::Rgb32Out>(sourcePixel, destinationPixel, 1, *m_state, qv_lines::Grey8Sample{});
  return QV_RESULT_OK;
}
