/*
 * Turns three 16-bit samples per pixel into a byte in each of three planes, through the filter in
 * force. The methods here keep nothing from one call to the next.
 */
#include "QvRGB48NormalizedToRGB24Planar.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB48NormalizedToRGB24Planar::QvRGB48NormalizedToRGB24Planar(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24_PLANAR, 6, 3, 4, 1) {}

QvRGB48NormalizedToRGB24Planar::~QvRGB48NormalizedToRGB24Planar() = default;

uint32_t QvRGB48NormalizedToRGB24Planar::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                 uint32_t pixelCount) const {
  qv_lines::RgbNormalizedLine<qv_lines::PlanarOut, 6>(sourceLine, destinationLine, pixelCount, *m_state,
                                                      FilterInForce());
  return QV_RESULT_OK;
}

// Picks the line overload by its third argument; the qualified name also keeps the call from being
// virtual.
uint32_t QvRGB48NormalizedToRGB24Planar::Convert(const unsigned char* sourcePixel,
                                                 unsigned char* destinationPixel) const {
  return QvRGB48NormalizedToRGB24Planar::Convert(sourcePixel, destinationPixel, 1);
}
