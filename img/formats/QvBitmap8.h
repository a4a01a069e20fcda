/*
 * Declares a pixel type with one fixed identifier and no state of its own.
 */
#pragma once

// 8-bit bitmap.

#include "QvPixelType.h"

class QV_EXPORT QvBitmap8 : public QvPixelType {
 public:
  QvBitmap8();
  ~QvBitmap8() override;

  QvPixelType* Clone() const override;
};
