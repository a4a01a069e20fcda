#pragma once

// RGB64 (four words with the samples in their low bits; the fourth is not used) to RGB24, through the call's filter.

#include "QvPixelConverter.h"

class QvRGB64ToRGB24 : public QvPixelConverter {
 public:
  QvRGB64ToRGB24(const QvPixelTypeID& source, unsigned int shift);
  ~QvRGB64ToRGB24() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;

 private:
  uint32_t m_shift;
};
