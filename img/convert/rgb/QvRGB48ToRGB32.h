#pragma once

// RGB48 (three words with the samples in their low bits) to RGB32, through the call's filter.

#include "QvPixelConverter.h"

class QvRGB48ToRGB32 : public QvPixelConverter {
 public:
  QvRGB48ToRGB32(const QvPixelTypeID& source, unsigned int shift);
  ~QvRGB48ToRGB32() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;

 private:
  uint32_t m_shift;
};
