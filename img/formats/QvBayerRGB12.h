#pragma once

// 12-bit Bayer mosaic (GRBG) in 16-bit words.

#include "QvPixelType.h"

class QV_EXPORT QvBayerRGB12 : public QvPixelType {
 public:
  explicit QvBayerRGB12(bool normalized);
  ~QvBayerRGB12() override;

  QvPixelType* Clone() const override;

 private:
  bool m_normalized;
};
