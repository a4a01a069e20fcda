/*
 * Turns grey words into RGB32 pixels, the high byte of the word filling all four bytes: 0xC834
 * gives four bytes of 0xC8. Both overloads run qv_lines::GreyLine with *m_state, which must exist
 * by then.
 */
#include "QvGrayscale16NormalizedToRGB32.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

QvGrayscale16NormalizedToRGB32::QvGrayscale16NormalizedToRGB32(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB32, 2, 4, 4, 1) {}

QvGrayscale16NormalizedToRGB32::~QvGrayscale16NormalizedToRGB32() = default;

uint32_t QvGrayscale16NormalizedToRGB32::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                 uint32_t pixelCount) const {
  qv_lines::GreyLine<qv_lines::Rgb32Out>(sourceLine, destinationLine, pixelCount, *m_state, qv_lines::HighByteSample{});
  return QV_RESULT_OK;
}

uint32_t QvGrayscale16NormalizedToRGB32::Convert(const unsigned char* sourcePixel,
                                                 unsigned char* destinationPixel) const {
  // With a count of 1 the line routine reads one word and writes one four-byte pixel.
  qv_lines::GreyLine<qv_lines::Rgb32Out>(sourcePixel, destinationPixel, 1, *m_state, qv_lines::HighByteSample{});
  return QV_RESULT_OK;
}
