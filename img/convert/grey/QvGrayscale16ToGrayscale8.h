#pragma once

// Grey in the low bits of 16-bit words to 8-bit grey: the word shifted right by the
// shift, its higher bits dropped.

#include "QvPixelConverter.h"

class QvGrayscale16ToGrayscale8 : public QvPixelConverter {
 public:
  QvGrayscale16ToGrayscale8(const QvPixelTypeID& source, unsigned int shift);
  ~QvGrayscale16ToGrayscale8() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;

 private:
  uint32_t m_shift;
};
