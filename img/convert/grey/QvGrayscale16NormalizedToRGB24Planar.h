#pragma once

// Most-significant-bit aligned grey words to planar RGB24 (g in each plane): the high byte is the value.

#include "QvPixelConverter.h"

class QvGrayscale16NormalizedToRGB24Planar : public QvPixelConverter {
 public:
  explicit QvGrayscale16NormalizedToRGB24Planar(const QvPixelTypeID& source);
  ~QvGrayscale16NormalizedToRGB24Planar() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
