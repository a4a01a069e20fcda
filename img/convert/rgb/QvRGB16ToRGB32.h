/*
 * Handles lines and single pixels through the same filter-aware route; the constructor fixes the
 * output as RGB32 and leaves the source type to the caller.
 */
#pragma once

// 5-6-5 RGB words to RGB32, through the call's filter.

#include "QvPixelConverter.h"

class QvRGB16ToRGB32 : public QvPixelConverter {
 public:
  explicit QvRGB16ToRGB32(const QvPixelTypeID& source);
  ~QvRGB16ToRGB32() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
