/*
 * Unpacks 16-bit RGB words into separate colour planes, with Rgb16Line as the reader and PlanarOut
 * as the output layout.
 */
#include "QvRGB16ToRGB24Planar.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB16ToRGB24Planar::QvRGB16ToRGB24Planar(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24_PLANAR, 2, 3, 4, 1) {}

QvRGB16ToRGB24Planar::~QvRGB16ToRGB24Planar() = default;

// FilterInForce is asked on each call and nothing is cached here, so consecutive lines need not
// share a filter.
uint32_t QvRGB16ToRGB24Planar::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                       uint32_t pixelCount) const {
  qv_lines::Rgb16Line<qv_lines::PlanarOut>(sourceLine, destinationLine, pixelCount, *m_state, FilterInForce());
  return QV_RESULT_OK;
}

uint32_t QvRGB16ToRGB24Planar::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB16ToRGB24Planar::Convert(sourcePixel, destinationPixel, 1);
}
