#pragma once

// 10-bit YUV 4:2:2 (pairs of pixels in four 16-bit words Y0, U, Y1, V; each sample the word shifted right by
// the shift, its higher bits dropped) to RGB32.

#include "QvPixelConverter.h"

class QvYUV10ToRGB32 : public QvPixelConverter {
 public:
  QvYUV10ToRGB32(const QvPixelTypeID& source, unsigned int shift);
  ~QvYUV10ToRGB32() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;

 private:
  uint32_t m_shift;
};
