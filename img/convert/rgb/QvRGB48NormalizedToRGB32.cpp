/*
 * Converts six-byte pixels to four-byte ones through RgbNormalizedLine, for lines and single
 * pixels alike.
 */
#include "QvRGB48NormalizedToRGB32.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB48NormalizedToRGB32::QvRGB48NormalizedToRGB32(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB32, 6, 4, 4, 1) {}

QvRGB48NormalizedToRGB32::~QvRGB48NormalizedToRGB32() = default;

uint32_t QvRGB48NormalizedToRGB32::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                           uint32_t pixelCount) const {
  // Source and destination advance by different amounts, 6 and 4 bytes a pixel, so a line of 100
  // pixels takes 600 bytes in and 400 out.
  qv_lines::RgbNormalizedLine<qv_lines::Rgb32Out, 6>(sourceLine, destinationLine, pixelCount, *m_state,
                                                     FilterInForce());
  return QV_RESULT_OK;
}

uint32_t QvRGB48NormalizedToRGB32::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB48NormalizedToRGB32::Convert(sourcePixel, destinationPixel, 1);
}
