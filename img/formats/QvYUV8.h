#pragma once

// 8-bit YUV 4:2:2: pairs of pixels in four bytes Y0, U, Y1, V.

#include "QvPixelType.h"

class QV_EXPORT QvYUV8 : public QvPixelType {
 public:
  explicit QvYUV8(bool interlaced);
  ~QvYUV8() override;

  QvPixelType* Clone() const override;

 private:
  bool m_interlaced;
};
