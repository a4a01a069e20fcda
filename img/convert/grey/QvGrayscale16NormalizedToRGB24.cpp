/*
 * Turns grey words into RGB24 pixels of three bytes, with the high byte of the word as the grey
 * value: 0x7F10 counts as 0x7F. Both overloads depend on m_state being set, since they dereference
 * it for qv_lines::GreyLine.
 */
#include "QvGrayscale16NormalizedToRGB24.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

QvGrayscale16NormalizedToRGB24::QvGrayscale16NormalizedToRGB24(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24, 2, 3, 4, 1) {}

QvGrayscale16NormalizedToRGB24::~QvGrayscale16NormalizedToRGB24() = default;

uint32_t QvGrayscale16NormalizedToRGB24::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                 uint32_t pixelCount) const {
  qv_lines::GreyLine<qv_lines::Rgb24Out>(sourceLine, destinationLine, pixelCount, *m_state, qv_lines::HighByteSample{});
  return QV_RESULT_OK;
}

uint32_t QvGrayscale16NormalizedToRGB24::Convert(const unsigned char* sourcePixel,
                                                 unsigned char* destinationPixel) const {
  // Reads one two-byte word through the line routine, so a change of sampler must be made in both
  // overloads.
  qv_lines::GreyLine<qv_lines::Rgb24Out>(sourcePixel, destinationPixel, 1, *m_state, qv_lines::HighByteSample{});
  return QV_RESULT_OK;
}
