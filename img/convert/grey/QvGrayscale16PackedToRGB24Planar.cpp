/*
 * Turns packed grey pairs into planar RGB24, with unpacking and tap order left to the base class.
 */
#include "QvGrayscale16PackedToRGB24Planar.h"

#include "QvResultCode.h"

QvGrayscale16PackedToRGB24Planar::QvGrayscale16PackedToRGB24Planar(const QvPixelTypeID& source, unsigned int firstShift,
                                                                   unsigned int secondShift)
    : QvGrayscale16PackedToRGB(source, PIXEL_TYPE_RGB24_PLANAR, 2, 3, 8, firstShift, secondShift) {}

QvGrayscale16PackedToRGB24Planar::~QvGrayscale16PackedToRGB24Planar() = default;

uint32_t QvGrayscale16PackedToRGB24Planar::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                   uint32_t pixelCount) const {
  // PlanarOut must match the PIXEL_TYPE_RGB24_PLANAR given to the constructor; another layout
  // would compile but write the pixels differently.
  ConvertPacked<qv_lines::PlanarOut>(sourceLine, destinationLine, pixelCount);
  return QV_RESULT_OK;
}
