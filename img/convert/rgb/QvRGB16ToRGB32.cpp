/*
 * Unpacks 16-bit RGB words to four-byte pixels through Rgb16Line, with m_state and the filter
 * looked up afresh on each call.
 */
#include "QvRGB16ToRGB32.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB16ToRGB32::QvRGB16ToRGB32(const QvPixelTypeID& source) : QvPixelConverter(source, PIXEL_TYPE_RGB32, 2, 4, 4, 1) {}

QvRGB16ToRGB32::~QvRGB16ToRGB32() = default;

uint32_t QvRGB16ToRGB32::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                 uint32_t pixelCount) const {
  qv_lines::Rgb16Line<qv_lines::Rgb32Out>(sourceLine, destinationLine, pixelCount, *m_state, FilterInForce());
  return QV_RESULT_OK;
}

// A count of 1 sends the pixel through the line code, filter included.
uint32_t QvRGB16ToRGB32::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB16ToRGB32::Convert(sourcePixel, destinationPixel, 1);
}
