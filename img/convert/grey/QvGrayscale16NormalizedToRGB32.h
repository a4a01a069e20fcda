#pragma once

// Most-significant-bit aligned grey words to RGB32 (g in all four bytes): the high byte is the value.

#include "QvPixelConverter.h"

class QvGrayscale16NormalizedToRGB32 : public QvPixelConverter {
 public:
  explicit QvGrayscale16NormalizedToRGB32(const QvPixelTypeID& source);
  ~QvGrayscale16NormalizedToRGB32() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
