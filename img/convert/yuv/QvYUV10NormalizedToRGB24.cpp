/*
 * Converts 4:2:2 YUV held in 16-bit words to RGB24 through the shared line and pixel code, which
 * sees each word as its high byte.
 */
#include "QvYUV10NormalizedToRGB24.h"

#include "QvResultCode.h"
#include "QvYuvLines.h"

QvYUV10NormalizedToRGB24::QvYUV10NormalizedToRGB24(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24, 4, 3, 4, 1) {}

QvYUV10NormalizedToRGB24::~QvYUV10NormalizedToRGB24() = default;

uint32_t QvYUV10NormalizedToRGB24::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                           uint32_t pixelCount) const {
  // A Y word of 0xEB00 is read as 235; with U and V at 128 it gives 255 in all three channels.
  qv_lines::Yuv422Line<qv_lines::Rgb24Out>(sourceLine, destinationLine, pixelCount, *m_state,
                                           qv_lines::YuvHighByteSample{});
  return QV_RESULT_OK;
}

uint32_t QvYUV10NormalizedToRGB24::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  qv_lines::Yuv422Pixel<qv_lines::Rgb24Out>(sourcePixel, destinationPixel, *m_state, qv_lines::YuvHighByteSample{}, 8);
  return QV_RESULT_OK;
}
