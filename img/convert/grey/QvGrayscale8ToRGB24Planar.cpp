/*
 * Copies each 8-bit grey value into all three planes by way of GreyLine, which writes through
 * PlanarOut for lines and single pixels.
 */
#include "QvGrayscale8ToRGB24Planar.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

QvGrayscale8ToRGB24Planar::QvGrayscale8ToRGB24Planar(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24_PLANAR, 1, 3, 4, 1) {}

QvGrayscale8ToRGB24Planar::~QvGrayscale8ToRGB24Planar() = default;

uint32_t QvGrayscale8ToRGB24Planar::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                            uint32_t pixelCount) const {
  qv_lines::GreyLine<qv_lines::PlanarOut>(sourceLine, destinationLine, pixelCount, *m_state, qv_lines::Grey8Sample{});
  return QV_RESULT_OK;
}

// m_state must be set before the call, since it is dereferenced here just as for a full line.
uint32_t QvGrayscale8ToRGB24Planar::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  qv_lines::GreyLine<qv_lines::PlanarOut>(sourcePixel, destinationPixel, 1, *m_state, qv_lines::Grey8Sample{});
  return QV_RESULT_OK;
}
