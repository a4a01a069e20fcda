/*
 * Turns eight-byte pixels with low-aligned samples into four-byte ones through RgbWordsLine, one
 * line or pixel at a time.
 */
#include "QvRGB64ToRGB32.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB64ToRGB32::QvRGB64ToRGB32(const QvPixelTypeID& source, unsigned int shift)
    : QvPixelConverter(source, PIXEL_TYPE_RGB32, 8, 4, 4, 1), m_shift(qv_lines::WordShiftCount(shift)) {}

QvRGB64ToRGB32::~QvRGB64ToRGB32() = default;

uint32_t QvRGB64ToRGB32::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                 uint32_t pixelCount) const {
  // The filter and *m_state are fetched per call, while m_shift was settled at construction; a
  // pixelCount of 100 covers 800 source bytes.
  qv_lines::RgbWordsLine<qv_lines::Rgb32Out, 8>(sourceLine, destinationLine, pixelCount, *m_state, FilterInForce(),
                                                m_shift);
  return QV_RESULT_OK;
}

uint32_t QvRGB64ToRGB32::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB64ToRGB32::Convert(sourcePixel, destinationPixel, 1);
}
