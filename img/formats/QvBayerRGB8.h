#pragma once

// 8-bit Bayer mosaic, GRBG phase by default.

#include "QvPixelType.h"

class QV_EXPORT QvBayerRGB8 : public QvPixelType {
 public:
  QvBayerRGB8();
  explicit QvBayerRGB8(const QvPixelTypeID& id);
  ~QvBayerRGB8() override;

  QvPixelType* Clone() const override;
};
