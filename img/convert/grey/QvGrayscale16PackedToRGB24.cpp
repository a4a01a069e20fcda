/*
 * Turns packed grey pairs into three-byte RGB24 pixels through the base class's ConvertPacked.
 */
#include "QvGrayscale16PackedToRGB24.h"

#include "QvResultCode.h"

// Each shift must bring the top 8 bits of its sample to bits 0 to 7, since the unpacking keeps
// just those.
QvGrayscale16PackedToRGB24::QvGrayscale16PackedToRGB24(const QvPixelTypeID& source, unsigned int firstShift,
                                                       unsigned int secondShift)
    : QvGrayscale16PackedToRGB(source, PIXEL_TYPE_RGB24, 2, 3, 8, firstShift, secondShift) {}

QvGrayscale16PackedToRGB24::~QvGrayscale16PackedToRGB24() = default;

uint32_t QvGrayscale16PackedToRGB24::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                             uint32_t pixelCount) const {
  ConvertPacked<qv_lines::Rgb24Out>(sourceLine, destinationLine, pixelCount);
  return QV_RESULT_OK;
}
