/*
 * Cuts six-byte pixels down to three bytes through RgbNormalizedLine and the filter in force; a
 * single pixel takes the same path with a count of 1.
 */
#include "QvRGB48NormalizedToRGB24.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB48NormalizedToRGB24::QvRGB48NormalizedToRGB24(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24, 6, 3, 4, 1) {}

QvRGB48NormalizedToRGB24::~QvRGB48NormalizedToRGB24() = default;

uint32_t QvRGB48NormalizedToRGB24::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                           uint32_t pixelCount) const {
  // The 6 is the source pixel size: pixel 10, counting from 0, starts at byte 60.
  qv_lines::RgbNormalizedLine<qv_lines::Rgb24Out, 6>(sourceLine, destinationLine, pixelCount, *m_state,
                                                     FilterInForce());
  return QV_RESULT_OK;
}

uint32_t QvRGB48NormalizedToRGB24::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB48NormalizedToRGB24::Convert(sourcePixel, destinationPixel, 1);
}
