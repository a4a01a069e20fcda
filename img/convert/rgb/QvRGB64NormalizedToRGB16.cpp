/*
 * Packs eight-byte pixels into RGB16 words with the filter in force.
 */
#include "QvRGB64NormalizedToRGB16.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB64NormalizedToRGB16::QvRGB64NormalizedToRGB16(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB16, 8, 2, 4, 1) {}

QvRGB64NormalizedToRGB16::~QvRGB64NormalizedToRGB16() = default;

uint32_t QvRGB64NormalizedToRGB16::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                           uint32_t pixelCount) const {
  // The 8 steps past the fourth word, which is not used; a step of 6 would take it for the next
  // pixel's first sample.
  qv_lines::RgbNormalizedLine<qv_lines::Rgb16Out, 8>(sourceLine, destinationLine, pixelCount, *m_state,
                                                     FilterInForce());
  return QV_RESULT_OK;
}

uint32_t QvRGB64NormalizedToRGB16::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB64NormalizedToRGB16::Convert(sourcePixel, destinationPixel, 1);
}
