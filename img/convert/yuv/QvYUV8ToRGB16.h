#pragma once

// 8-bit YUV 4:2:2 (pairs of pixels in four bytes Y0, U, Y1, V) to RGB16.

#include "QvPixelConverter.h"

class QvYUV8ToRGB16 : public QvPixelConverter {
 public:
  explicit QvYUV8ToRGB16(const QvPixelTypeID& source);
  ~QvYUV8ToRGB16() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
