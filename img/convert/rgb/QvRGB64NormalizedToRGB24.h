#pragma once

// Normalized RGB64 (four most-significant-bit aligned words; the fourth is not used) to RGB24, through the call's
// filter.

#include "QvPixelConverter.h"

class QvRGB64NormalizedToRGB24 : public QvPixelConverter {
 public:
  explicit QvRGB64NormalizedToRGB24(const QvPixelTypeID& source);
  ~QvRGB64NormalizedToRGB24() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
