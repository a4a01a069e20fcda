/*
 * Passes four-byte RGB pixels through the filter without changing their size.
 */
#include "QvRGB32ToRGB32.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB32ToRGB32::QvRGB32ToRGB32(const QvPixelTypeID& source) : QvPixelConverter(source, PIXEL_TYPE_RGB32, 4, 4, 4, 1) {}

QvRGB32ToRGB32::~QvRGB32ToRGB32() = default;

uint32_t QvRGB32ToRGB32::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                 uint32_t pixelCount) const {
  // Input and output pixels are both four bytes, but this can't become a plain copy like
  // QvRGB16ToRGB16 without losing the filter.
  qv_lines::RgbBytesLine<qv_lines::Rgb32Out, 4>(sourceLine, destinationLine, pixelCount, *m_state, FilterInForce());
  return QV_RESULT_OK;
}

uint32_t QvRGB32ToRGB32::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB32ToRGB32::Convert(sourcePixel, destinationPixel, 1);
}
