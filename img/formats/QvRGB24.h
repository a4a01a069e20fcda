#pragma once

// RGB in three bytes red, green, blue.

#include "QvPixelType.h"

class QV_EXPORT QvRGB24 : public QvPixelType {
 public:
  QvRGB24();
  QvRGB24(const QvPixelTypeID& id, unsigned short bits, unsigned short bytes);
  ~QvRGB24() override;

  QvPixelType* Clone() const override;
};
