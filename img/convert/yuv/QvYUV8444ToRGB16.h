#pragma once

// 8-bit YUV 4:4:4 or YCrCb (three bytes per pixel; Y, U and V at the byte positions given) to RGB16.

#include "QvPixelConverter.h"

class QvYUV8444ToRGB16 : public QvPixelConverter {
 public:
  QvYUV8444ToRGB16(const QvPixelTypeID& source, unsigned int yOffset, unsigned int uOffset, unsigned int vOffset);
  ~QvYUV8444ToRGB16() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;

 private:
  uint32_t m_yOffset;
  uint32_t m_uOffset;
  uint32_t m_vOffset;
};
