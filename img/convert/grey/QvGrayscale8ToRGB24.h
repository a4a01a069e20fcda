/*
 * Gives QvPixelConverter users RGB24 output from an 8-bit grey source. Unlike the 16-bit grey
 * converters it takes no shift and adds no data members.
 */
#pragma once

// 8-bit grey to RGB24 (g, g, g).

#include "QvPixelConverter.h"

class QvGrayscale8ToRGB24 : public QvPixelConverter {
 public:
  explicit QvGrayscale8ToRGB24(const QvPixelTypeID& source);
  ~QvGrayscale8ToRGB24() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
