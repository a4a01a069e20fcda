#pragma once

// RGB24 (bytes red, green, blue) to RGB24Planar, through the call's filter.

#include "QvPixelConverter.h"

class QvRGB24ToRGB24Planar : public QvPixelConverter {
 public:
  explicit QvRGB24ToRGB24Planar(const QvPixelTypeID& source);
  ~QvRGB24ToRGB24Planar() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
