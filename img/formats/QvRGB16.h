#pragma once

// 5-6-5 RGB in one 16-bit word: red in bits 11-15, green in bits 5-10, blue in bits 0-4.

#include "QvPixelType.h"

class QV_EXPORT QvRGB16 : public QvPixelType {
 public:
  QvRGB16();
  ~QvRGB16() override;

  QvPixelType* Clone() const override;
};
