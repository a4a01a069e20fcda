#pragma once

// Most-significant-bit aligned grey words to 5-6-5 RGB: the high byte is the value.

#include "QvPixelConverter.h"

class QvGrayscale16NormalizedToRGB16 : public QvPixelConverter {
 public:
  explicit QvGrayscale16NormalizedToRGB16(const QvPixelTypeID& source);
  ~QvGrayscale16NormalizedToRGB16() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
