/*
 * Converts 4:2:2 YUV held in 16-bit words to RGB32, using the high byte of each word as the 8-bit
 * sample.
 */
#include "QvYUV10NormalizedToRGB32.h"

#include "QvResultCode.h"
#include "QvYuvLines.h"

// A pixel counts as 4 source bytes: its own Y word and half of the U and V words that it shares
// with the other pixel of its pair.
QvYUV10NormalizedToRGB32::QvYUV10NormalizedToRGB32(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB32, 4, 4, 4, 1) {}

QvYUV10NormalizedToRGB32::~QvYUV10NormalizedToRGB32() = default;

uint32_t QvYUV10NormalizedToRGB32::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                           uint32_t pixelCount) const {
  qv_lines::Yuv422Line<qv_lines::Rgb32Out>(sourceLine, destinationLine, pixelCount, *m_state,
                                           qv_lines::YuvHighByteSample{});
  return QV_RESULT_OK;
}

uint32_t QvYUV10NormalizedToRGB32::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  qv_lines::Yuv422Pixel<qv_lines::Rgb32Out>(sourcePixel, destinationPixel, *m_state, qv_lines::YuvHighByteSample{}, 8);
  return QV_RESULT_OK;
}
