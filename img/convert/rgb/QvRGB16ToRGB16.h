/*
 * Lets equal source and destination formats go through the QvPixelConverter interface like a real
 * conversion; the source type stays a constructor argument.
 */
#pragma once

// 5-6-5 RGB words copied unchanged (no filter applies).

#include "QvPixelConverter.h"

class QvRGB16ToRGB16 : public QvPixelConverter {
 public:
  explicit QvRGB16ToRGB16(const QvPixelTypeID& source);
  ~QvRGB16ToRGB16() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
