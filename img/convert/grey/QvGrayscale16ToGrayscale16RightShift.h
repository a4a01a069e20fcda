/*
 * Declares a converter that shifts grey words right, for a line or for a single pixel, by a count
 * given at construction.
 */
#pragma once

// Grey words to grey words of fewer bits: a logical right shift.

#include "QvPixelConverter.h"

class QvGrayscale16ToGrayscale16RightShift : public QvPixelConverter {
 public:
  QvGrayscale16ToGrayscale16RightShift(const QvPixelTypeID& source, const QvPixelTypeID& destination,
                                       unsigned int shift);
  ~QvGrayscale16ToGrayscale16RightShift() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;

 private:
  // Bits each word moves right, zeros entering at the top: 4 turns 0xABC0 into 0x0ABC.
  uint32_t m_shift;
};
