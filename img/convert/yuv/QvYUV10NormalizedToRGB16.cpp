/*
 * Converts 4:2:2 YUV held in 16-bit words to RGB16, a line or a pixel at a time, taking only the
 * high byte of each sample.
 */
#include "QvYUV10NormalizedToRGB16.h"

#include "QvResultCode.h"
#include "QvYuvLines.h"

QvYUV10NormalizedToRGB16::QvYUV10NormalizedToRGB16(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB16, 4, 2, 4, 1) {}

QvYUV10NormalizedToRGB16::~QvYUV10NormalizedToRGB16() = default;

uint32_t QvYUV10NormalizedToRGB16::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                           uint32_t pixelCount) const {
  qv_lines::Yuv422Line<qv_lines::Rgb16Out>(sourceLine, destinationLine, pixelCount, *m_state,
                                           qv_lines::YuvHighByteSample{});
  return QV_RESULT_OK;
}

uint32_t QvYUV10NormalizedToRGB16::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  // A pair of pixels fills four words, hence 8: an address divisible by 8 is read as the first
  // pixel, with others read as the second.
  qv_lines::Yuv422Pixel<qv_lines::Rgb16Out>(sourcePixel, destinationPixel, *m_state, qv_lines::YuvHighByteSample{}, 8);
  return QV_RESULT_OK;
}
