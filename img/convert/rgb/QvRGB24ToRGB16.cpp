/*
 * Packs three-byte RGB pixels into 16-bit words, filtering them on the way; single pixels are
 * passed on as lines of length 1.
 */
#include "QvRGB24ToRGB16.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB24ToRGB16::QvRGB24ToRGB16(const QvPixelTypeID& source) : QvPixelConverter(source, PIXEL_TYPE_RGB16, 3, 2, 4, 1) {}

QvRGB24ToRGB16::~QvRGB24ToRGB16() = default;

uint32_t QvRGB24ToRGB16::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                 uint32_t pixelCount) const {
  // The 3 is the source pixel size and must agree with the constructor's 3.
  qv_lines::RgbBytesLine<qv_lines::Rgb16Out, 3>(sourceLine, destinationLine, pixelCount, *m_state, FilterInForce());
  return QV_RESULT_OK;
}

uint32_t QvRGB24ToRGB16::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB24ToRGB16::Convert(sourcePixel, destinationPixel, 1);
}
