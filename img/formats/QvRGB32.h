#pragma once

// RGB in four bytes per pixel.

#include "QvPixelType.h"

class QV_EXPORT QvRGB32 : public QvPixelType {
 public:
  QvRGB32();
  QvRGB32(const QvPixelTypeID& id, unsigned short bits, unsigned short bytes);
  ~QvRGB32() override;

  QvPixelType* Clone() const override;
};
