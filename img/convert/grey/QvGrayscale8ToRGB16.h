/*
 * Offers line and single-pixel conversion to 16-bit colour through QvPixelConverter; the using
 * declaration keeps the base's Convert overloads from being hidden by these overrides.
 */
#pragma once

// 8-bit grey to 5-6-5 RGB.

#include "QvPixelConverter.h"

class QvGrayscale8ToRGB16 : public QvPixelConverter {
 public:
  explicit QvGrayscale8ToRGB16(const QvPixelTypeID& source);
  ~QvGrayscale8ToRGB16() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
