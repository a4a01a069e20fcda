#pragma once

// Normalized RGB64 (four most-significant-bit aligned words; the fourth is not used) to RGB32, through the call's
// filter.

#include "QvPixelConverter.h"

class QvRGB64NormalizedToRGB32 : public QvPixelConverter {
 public:
  explicit QvRGB64NormalizedToRGB32(const QvPixelTypeID& source);
  ~QvRGB64NormalizedToRGB32() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
