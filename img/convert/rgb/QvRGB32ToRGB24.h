#pragma once

// RGB32 sources (bytes red, green, blue, x) to RGB24, through the call's filter.

#include "QvPixelConverter.h"

class QvRGB32ToRGB24 : public QvPixelConverter {
 public:
  explicit QvRGB32ToRGB24(const QvPixelTypeID& source);
  ~QvRGB32ToRGB24() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
