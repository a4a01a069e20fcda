/*
 * Turns grey words into 5-6-5 RGB pixels of two bytes. The high byte of a word is its grey value,
 * so 0x80FF counts as 0x80. Both overloads pass *m_state to qv_lines::GreyLine, so m_state must be
 * set first.
 */
#include "QvGrayscale16NormalizedToRGB16.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

QvGrayscale16NormalizedToRGB16::QvGrayscale16NormalizedToRGB16(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB16, 2, 2, 4, 1) {}

QvGrayscale16NormalizedToRGB16::~QvGrayscale16NormalizedToRGB16() = default;

uint32_t QvGrayscale16NormalizedToRGB16::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                 uint32_t pixelCount) const {
  qv_lines::GreyLine<qv_lines::Rgb16Out>(sourceLine, destinationLine, pixelCount, *m_state, qv_lines::HighByteSample{});
  return QV_RESULT_OK;
}

uint32_t QvGrayscale16NormalizedToRGB16::Convert(const unsigned char* sourcePixel,
                                                 unsigned char* destinationPixel) const {
  // One pixel is a line of length 1, sampled and written just as in the line overload.
  qv_lines::GreyLine<qv_lines::Rgb16Out>(sourcePixel, destinationPixel, 1, *m_state, qv_lines::HighByteSample{});
  return QV_RESULT_OK;
}
