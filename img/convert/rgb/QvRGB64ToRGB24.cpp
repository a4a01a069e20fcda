/*
 * Reduces eight-byte pixels to three bytes, shifting the samples by m_shift and applying the
 * filter in force.
 */
#include "QvRGB64ToRGB24.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

// m_shift is private and has no setter, so a source that needs another shift needs a converter of
// its own.
QvRGB64ToRGB24::QvRGB64ToRGB24(const QvPixelTypeID& source, unsigned int shift)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24, 8, 3, 4, 1), m_shift(qv_lines::WordShiftCount(shift)) {}

QvRGB64ToRGB24::~QvRGB64ToRGB24() = default;

uint32_t QvRGB64ToRGB24::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                 uint32_t pixelCount) const {
  qv_lines::RgbWordsLine<qv_lines::Rgb24Out, 8>(sourceLine, destinationLine, pixelCount, *m_state, FilterInForce(),
                                                m_shift);
  return QV_RESULT_OK;
}

uint32_t QvRGB64ToRGB24::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB64ToRGB24::Convert(sourcePixel, destinationPixel, 1);
}
