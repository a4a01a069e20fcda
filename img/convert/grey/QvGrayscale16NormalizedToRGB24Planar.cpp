/*
 * Turns grey words into planar RGB24, writing the high byte of each word to all three planes. Both
 * overloads leave the layout to qv_lines::PlanarOut and need m_state to be set before the call.
 */
#include "QvGrayscale16NormalizedToRGB24Planar.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

QvGrayscale16NormalizedToRGB24Planar::QvGrayscale16NormalizedToRGB24Planar(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24_PLANAR, 2, 3, 4, 1) {}

QvGrayscale16NormalizedToRGB24Planar::~QvGrayscale16NormalizedToRGB24Planar() = default;

uint32_t QvGrayscale16NormalizedToRGB24Planar::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                       uint32_t pixelCount) const {
  // The three bytes of a pixel lie in separate planes, so destinationLine is not the start of one
  // run of 3 * pixelCount bytes.
  qv_lines::GreyLine<qv_lines::PlanarOut>(sourceLine, destinationLine, pixelCount, *m_state,
                                          qv_lines::HighByteSample{});
  return QV_RESULT_OK;
}

uint32_t QvGrayscale16NormalizedToRGB24Planar::Convert(const unsigned char* sourcePixel,
                                                       unsigned char* destinationPixel) const {
  qv_lines::GreyLine<qv_lines::PlanarOut>(sourcePixel, destinationPixel, 1, *m_state, qv_lines::HighByteSample{});
  return QV_RESULT_OK;
}
