/*
 * Brings 16-bit words with low-aligned samples down to bytes, filtering them and using a shift
 * chosen at construction.
 */
#include "QvRGB48ToRGB24.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB48ToRGB24::QvRGB48ToRGB24(const QvPixelTypeID& source, unsigned int shift)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24, 6, 3, 4, 1), m_shift(qv_lines::WordShiftCount(shift)) {}

QvRGB48ToRGB24::~QvRGB48ToRGB24() = default;

uint32_t QvRGB48ToRGB24::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                 uint32_t pixelCount) const {
  // A right shift of 2 takes the 10-bit maximum, 1023, to 255, the top of the byte range.
  qv_lines::RgbWordsLine<qv_lines::Rgb24Out, 6>(sourceLine, destinationLine, pixelCount, *m_state, FilterInForce(),
                                                m_shift);
  return QV_RESULT_OK;
}

uint32_t QvRGB48ToRGB24::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB48ToRGB24::Convert(sourcePixel, destinationPixel, 1);
}
