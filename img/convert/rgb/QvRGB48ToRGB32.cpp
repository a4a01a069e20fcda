/*
 * Turns pixels of three low-aligned 16-bit samples into four-byte pixels, with one shift shared by
 * red, green and blue.
 */
#include "QvRGB48ToRGB32.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

// The shift passes through WordShiftCount before it is stored; the Convert methods hand m_shift on
// without touching it.
QvRGB48ToRGB32::QvRGB48ToRGB32(const QvPixelTypeID& source, unsigned int shift)
    : QvPixelConverter(source, PIXEL_TYPE_RGB32, 6, 4, 4, 1), m_shift(qv_lines::WordShiftCount(shift)) {}

QvRGB48ToRGB32::~QvRGB48ToRGB32() = default;

uint32_t QvRGB48ToRGB32::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                 uint32_t pixelCount) const {
  qv_lines::RgbWordsLine<qv_lines::Rgb32Out, 6>(sourceLine, destinationLine, pixelCount, *m_state, FilterInForce(),
                                                m_shift);
  return QV_RESULT_OK;
}

uint32_t QvRGB48ToRGB32::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB48ToRGB32::Convert(sourcePixel, destinationPixel, 1);
}
