#pragma once

// Grey in the low bits of 16-bit words to RGB24 (g, g, g): the 8-bit value is the word
// shifted right by the shift, its higher bits dropped.

#include "QvPixelConverter.h"

class QvGrayscale16ToRGB24 : public QvPixelConverter {
 public:
  QvGrayscale16ToRGB24(const QvPixelTypeID& source, unsigned int shift);
  ~QvGrayscale16ToRGB24() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;

 private:
  uint32_t m_shift;
};
