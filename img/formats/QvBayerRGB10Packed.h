#pragma once

// 10-bit Bayer mosaic (GRBG), two samples packed in three bytes, with an optional tap order.

#include "QvPixelType.h"

class QV_EXPORT QvBayerRGB10Packed : public QvPixelType {
 public:
  explicit QvBayerRGB10Packed(bool dualOutput);
  explicit QvBayerRGB10Packed(const QvPixelTypeID& tapBits);
  ~QvBayerRGB10Packed() override;

  QvPixelType* Clone() const override;
  uint32_t GetBufferSizeFor(uint32_t width, uint32_t height) const override;
};
