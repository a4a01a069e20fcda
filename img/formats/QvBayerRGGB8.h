#pragma once

// 8-bit Bayer mosaic, RGGB phase by default.

#include "QvPixelType.h"

class QV_EXPORT QvBayerRGGB8 : public QvPixelType {
 public:
  explicit QvBayerRGGB8(const QvPixelTypeID& id);
  ~QvBayerRGGB8() override;

  QvPixelType* Clone() const override;
};
