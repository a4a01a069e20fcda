#pragma once

// 12-bit Bayer mosaic (RGGB), two samples packed in three bytes, plain or dual output.

#include "QvPixelType.h"

class QV_EXPORT QvBayerRGGB12Packed : public QvPixelType {
 public:
  explicit QvBayerRGGB12Packed(bool dualOutput);
  ~QvBayerRGGB12Packed() override;

  QvPixelType* Clone() const override;
  uint32_t GetBufferSizeFor(uint32_t width, uint32_t height) const override;

 private:
  bool m_dualOutput;
};
