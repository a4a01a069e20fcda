/*
 * Packs pixels of four low-aligned words into RGB16, with the shift from construction and the
 * filter in force at the call.
 */
#include "QvRGB64ToRGB16.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB64ToRGB16::QvRGB64ToRGB16(const QvPixelTypeID& source, unsigned int shift)
    : QvPixelConverter(source, PIXEL_TYPE_RGB16, 8, 2, 4, 1), m_shift(qv_lines::WordShiftCount(shift)) {}

QvRGB64ToRGB16::~QvRGB64ToRGB16() = default;

uint32_t QvRGB64ToRGB16::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                 uint32_t pixelCount) const {
  qv_lines::RgbWordsLine<qv_lines::Rgb16Out, 8>(sourceLine, destinationLine, pixelCount, *m_state, FilterInForce(),
                                                m_shift);
  return QV_RESULT_OK;
}

// The line overload is named by class, so a derived override of it does not change this one.
uint32_t QvRGB64ToRGB16::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB64ToRGB16::Convert(sourcePixel, destinationPixel, 1);
}
