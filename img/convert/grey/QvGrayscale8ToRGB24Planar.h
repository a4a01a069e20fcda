/*
 * Makes planar output reachable through the common converter interface. The using line matters
 * because the two overrides would otherwise hide any other Convert overloads of the base.
 */
#pragma once

// 8-bit grey to planar RGB24 (g in each plane).

#include "QvPixelConverter.h"

class QvGrayscale8ToRGB24Planar : public QvPixelConverter {
 public:
  explicit QvGrayscale8ToRGB24Planar(const QvPixelTypeID& source);
  ~QvGrayscale8ToRGB24Planar() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
