#pragma once

// 12-bit Bayer mosaic (GRBG), two samples packed in three bytes, plain or dual output.

#include "QvPixelType.h"

class QV_EXPORT QvBayerRGB12Packed : public QvPixelType {
 public:
  explicit QvBayerRGB12Packed(bool dualOutput);
  ~QvBayerRGB12Packed() override;

  QvPixelType* Clone() const override;
  uint32_t GetBufferSizeFor(uint32_t width, uint32_t height) const override;

 private:
  bool m_dualOutput;
};
