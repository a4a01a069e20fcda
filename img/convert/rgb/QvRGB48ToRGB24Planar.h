#pragma once

// RGB48 (three words with the samples in their low bits) to RGB24Planar, through the call's filter.

#include "QvPixelConverter.h"

class QvRGB48ToRGB24Planar : public QvPixelConverter {
 public:
  QvRGB48ToRGB24Planar(const QvPixelTypeID& source, unsigned int shift);
  ~QvRGB48ToRGB24Planar() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;

 private:
  uint32_t m_shift;
};
