/*
 * Reduces three 16-bit samples per pixel to one RGB16 word, using the filter in force.
 */
#include "QvRGB48NormalizedToRGB16.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB48NormalizedToRGB16::QvRGB48NormalizedToRGB16(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB16, 6, 2, 4, 1) {}

QvRGB48NormalizedToRGB16::~QvRGB48NormalizedToRGB16() = default;

// The samples are aligned to the most significant bit, so unlike the low-bit RGB48 converters this
// one needs no shift: in 0xAB00 the top byte is already 0xAB.
uint32_t QvRGB48NormalizedToRGB16::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                           uint32_t pixelCount) const {
  qv_lines::RgbNormalizedLine<qv_lines::Rgb16Out, 6>(sourceLine, destinationLine, pixelCount, *m_state,
                                                     FilterInForce());
  return QV_RESULT_OK;
}

uint32_t QvRGB48NormalizedToRGB16::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB48NormalizedToRGB16::Convert(sourcePixel, destinationPixel, 1);
}
