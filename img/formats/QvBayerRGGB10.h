#pragma once

// 10-bit Bayer mosaic (RGGB) in 16-bit words.

#include "QvPixelType.h"

class QV_EXPORT QvBayerRGGB10 : public QvPixelType {
 public:
  explicit QvBayerRGGB10(const QvPixelTypeID& id);
  ~QvBayerRGGB10() override;

  QvPixelType* Clone() const override;
};
