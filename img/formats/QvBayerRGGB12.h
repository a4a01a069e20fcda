#pragma once

// 12-bit Bayer mosaic (RGGB) in 16-bit words.

#include "QvPixelType.h"

class QV_EXPORT QvBayerRGGB12 : public QvPixelType {
 public:
  explicit QvBayerRGGB12(const QvPixelTypeID& id);
  ~QvBayerRGGB12() override;

  QvPixelType* Clone() const override;
};
