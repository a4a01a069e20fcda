#pragma once

// 10-bit Bayer mosaic (RGGB), two samples packed in three bytes, with an optional tap order.

#include "QvPixelType.h"

class QV_EXPORT QvBayerRGGB10Packed : public QvPixelType {
 public:
  explicit QvBayerRGGB10Packed(bool dualOutput);
  explicit QvBayerRGGB10Packed(const QvPixelTypeID& tapBits);
  ~QvBayerRGGB10Packed() override;

  QvPixelType* Clone() const override;
  uint32_t GetBufferSizeFor(uint32_t width, uint32_t height) const override;
};
