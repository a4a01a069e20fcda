/*
 * Turns packed grey pairs into four-byte RGB32 pixels, using the base class for unpacking and
 * placing.
 */
#include "QvGrayscale16PackedToRGB32.h"

#include "QvResultCode.h"

QvGrayscale16PackedToRGB32::QvGrayscale16PackedToRGB32(const QvPixelTypeID& source, unsigned int firstShift,
                                                       unsigned int secondShift)
    : QvGrayscale16PackedToRGB(source, PIXEL_TYPE_RGB32, 2, 4, 8, firstShift, secondShift) {}

QvGrayscale16PackedToRGB32::~QvGrayscale16PackedToRGB32() = default;

uint32_t QvGrayscale16PackedToRGB32::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                             uint32_t pixelCount) const {
  // An odd last pixel is not written, yet the result is still QV_RESULT_OK.
  ConvertPacked<qv_lines::Rgb32Out>(sourceLine, destinationLine, pixelCount);
  return QV_RESULT_OK;
}
