#pragma once

// Normalized 10-bit YUV 4:2:2 (pairs of pixels in four most-significant-bit aligned words Y0, U, Y1, V, read
// by their high byte) to RGB32.

#include "QvPixelConverter.h"

class QvYUV10NormalizedToRGB32 : public QvPixelConverter {
 public:
  explicit QvYUV10NormalizedToRGB32(const QvPixelTypeID& source);
  ~QvYUV10NormalizedToRGB32() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
