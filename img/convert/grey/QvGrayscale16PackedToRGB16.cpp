/*
 * Turns packed grey pairs into two-byte RGB16 pixels. The base class keeps the shifts and tap
 * order and unpacks the pairs; this class adds the layout Rgb16Out and reports QV_RESULT_OK for
 * every line.
 */
#include "QvGrayscale16PackedToRGB16.h"

#include "QvResultCode.h"

QvGrayscale16PackedToRGB16::QvGrayscale16PackedToRGB16(const QvPixelTypeID& source, unsigned int firstShift,
                                                       unsigned int secondShift)
    : QvGrayscale16PackedToRGB(source, PIXEL_TYPE_RGB16, 2, 2, 8, firstShift, secondShift) {}

QvGrayscale16PackedToRGB16::~QvGrayscale16PackedToRGB16() = default;

uint32_t QvGrayscale16PackedToRGB16::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                             uint32_t pixelCount) const {
  ConvertPacked<qv_lines::Rgb16Out>(sourceLine, destinationLine, pixelCount);
  return QV_RESULT_OK;
}
