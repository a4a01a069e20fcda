#pragma once

// 10-bit Bayer mosaic (GRBG) in 16-bit words.

#include "QvPixelType.h"

class QV_EXPORT QvBayerRGB10 : public QvPixelType {
 public:
  explicit QvBayerRGB10(bool normalized);
  explicit QvBayerRGB10(const QvPixelTypeID& id);
  ~QvBayerRGB10() override;

  QvPixelType* Clone() const override;
  bool IsNormalized() const { return m_normalized; }

 private:
  bool m_normalized;
};
