#pragma once

// Normalized RGB48 (three most-significant-bit aligned words) to RGB24, through the call's filter.

#include "QvPixelConverter.h"

class QvRGB48NormalizedToRGB24 : public QvPixelConverter {
 public:
  explicit QvRGB48NormalizedToRGB24(const QvPixelTypeID& source);
  ~QvRGB48NormalizedToRGB24() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
