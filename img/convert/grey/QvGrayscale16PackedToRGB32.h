/*
 * Declares the RGB32 end of the packed grey converters: only the line conversion is overridden,
 * while source size and picture-level handling come from QvGrayscale16PackedToRGB.
 */
#pragma once

// Packed 10- or 12-bit grey to RGB32.

#include "QvGrayscale16PackedToRGB.h"

class QvGrayscale16PackedToRGB32 : public QvGrayscale16PackedToRGB {
 public:
  QvGrayscale16PackedToRGB32(const QvPixelTypeID& source, unsigned int firstShift, unsigned int secondShift);
  ~QvGrayscale16PackedToRGB32() override;

  using QvGrayscale16PackedToRGB::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
};
