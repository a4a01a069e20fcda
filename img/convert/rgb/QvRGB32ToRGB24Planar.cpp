/*
 * Splits four-byte RGB pixels into three planes, through the filter FilterInForce supplies. The
 * source's fourth byte has no plane of its own.
 */
#include "QvRGB32ToRGB24Planar.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB32ToRGB24Planar::QvRGB32ToRGB24Planar(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24_PLANAR, 4, 3, 4, 1) {}

QvRGB32ToRGB24Planar::~QvRGB32ToRGB24Planar() = default;

uint32_t QvRGB32ToRGB24Planar::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                       uint32_t pixelCount) const {
  qv_lines::RgbBytesLine<qv_lines::PlanarOut, 4>(sourceLine, destinationLine, pixelCount, *m_state, FilterInForce());
  return QV_RESULT_OK;
}

// Goes through the line overload, so the filtering is written in one place.
uint32_t QvRGB32ToRGB24Planar::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB32ToRGB24Planar::Convert(sourcePixel, destinationPixel, 1);
}
