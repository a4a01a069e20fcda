#pragma once

// Grey words to grey words of more bits: a left shift; bits moved past bit 15 are lost.

#include "QvPixelConverter.h"

class QvGrayscale16ToGrayscale16LeftShift : public QvPixelConverter {
 public:
  QvGrayscale16ToGrayscale16LeftShift(const QvPixelTypeID& source, const QvPixelTypeID& destination,
                                      unsigned int shift);
  ~QvGrayscale16ToGrayscale16LeftShift() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;

 private:
  uint32_t m_shift;
};
