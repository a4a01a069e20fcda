/*
 * Packs four-byte RGB pixels into 16-bit words under the filter in force, by line or by pixel.
 */
#include "QvRGB32ToRGB16.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB32ToRGB16::QvRGB32ToRGB16(const QvPixelTypeID& source) : QvPixelConverter(source, PIXEL_TYPE_RGB16, 4, 2, 4, 1) {}

QvRGB32ToRGB16::~QvRGB32ToRGB16() = default;

uint32_t QvRGB32ToRGB16::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                 uint32_t pixelCount) const {
  // The 4 is the source step; with 3, the second pixel would be read from byte 3 instead of byte
  // 4.
  qv_lines::RgbBytesLine<qv_lines::Rgb16Out, 4>(sourceLine, destinationLine, pixelCount, *m_state, FilterInForce());
  return QV_RESULT_OK;
}

uint32_t QvRGB32ToRGB16::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB32ToRGB16::Convert(sourcePixel, destinationPixel, 1);
}
