/*
 * Widens three-byte RGB pixels to four-byte ones, with the filter in force applied on the way.
 */
#include "QvRGB24ToRGB32.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB24ToRGB32::QvRGB24ToRGB32(const QvPixelTypeID& source) : QvPixelConverter(source, PIXEL_TYPE_RGB32, 3, 4, 4, 1) {}

QvRGB24ToRGB32::~QvRGB24ToRGB32() = default;

uint32_t QvRGB24ToRGB32::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                 uint32_t pixelCount) const {
  // The fourth output byte has no source here; its value is up to the line template, not to this
  // class.
  qv_lines::RgbBytesLine<qv_lines::Rgb32Out, 3>(sourceLine, destinationLine, pixelCount, *m_state, FilterInForce());
  return QV_RESULT_OK;
}

uint32_t QvRGB24ToRGB32::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB24ToRGB32::Convert(sourcePixel, destinationPixel, 1);
}
