/*
 * Narrows grey words to 8-bit grey by keeping the high byte, so 0xAB12 becomes 0xAB. The line and
 * the single-pixel overload both run qv_lines::GreyLine with the same sampler and *m_state, so
 * m_state must be set before either is called.
 */
#include "QvGrayscale16NormalizedToGrayscale8.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

QvGrayscale16NormalizedToGrayscale8::QvGrayscale16NormalizedToGrayscale8(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_GRAYSCALE8, 2, 1, 4, 1) {}

QvGrayscale16NormalizedToGrayscale8::~QvGrayscale16NormalizedToGrayscale8() = default;

uint32_t QvGrayscale16NormalizedToGrayscale8::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                      uint32_t pixelCount) const {
  qv_lines::GreyLine<qv_lines::Grey8Out>(sourceLine, destinationLine, pixelCount, *m_state, qv_lines::HighByteSample{});
  return QV_RESULT_OK;
}

uint32_t QvGrayscale16NormalizedToGrayscale8::Convert(const unsigned char* sourcePixel,
                                                      unsigned char* destinationPixel) const {
  // A count of 1 sends the pixel through the line path, so the two overloads cannot drift apart.
  qv_lines::GreyLine<qv_lines::Grey8Out>(sourcePixel, destinationPixel, 1, *m_state, qv_lines::HighByteSample{});
  return QV_RESULT_OK;
}
