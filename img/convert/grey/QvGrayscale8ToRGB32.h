/*
 * Converts 8-bit grey to four-byte pixels through two overrides; their implementations take
 * different routes, so a change in output must be made in both.
 */
#pragma once

// 8-bit grey to RGB32 (g in all four bytes).

#include "QvPixelConverter.h"

class QvGrayscale8ToRGB32 : public QvPixelConverter {
 public:
  explicit QvGrayscale8ToRGB32(const QvPixelTypeID& source);
  ~QvGrayscale8ToRGB32() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
