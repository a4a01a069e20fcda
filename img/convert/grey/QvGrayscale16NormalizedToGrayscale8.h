/*
 * Declares a converter for a line of grey words or a single one; the using-declaration keeps the
 * other Convert overloads of the base visible, which the overrides would otherwise hide.
 */
#pragma once

// Most-significant-bit aligned grey words to 8-bit grey: the high byte.

#include "QvPixelConverter.h"

class QvGrayscale16NormalizedToGrayscale8 : public QvPixelConverter {
 public:
  explicit QvGrayscale16NormalizedToGrayscale8(const QvPixelTypeID& source);
  ~QvGrayscale16NormalizedToGrayscale8() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
