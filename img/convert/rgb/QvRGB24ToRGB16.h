#pragma once

// RGB24 (bytes red, green, blue) to RGB16, through the call's filter.

#include "QvPixelConverter.h"

class QvRGB24ToRGB16 : public QvPixelConverter {
 public:
  explicit QvRGB24ToRGB16(const QvPixelTypeID& source);
  ~QvRGB24ToRGB16() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
