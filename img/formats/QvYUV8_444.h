#pragma once

// 8-bit YUV 4:4:4: three bytes Y, U, V per pixel. Sized at three whole bytes per pixel
// although its identifier carries the packed bit.

#include "QvPixelType.h"

class QV_EXPORT QvYUV8_444 : public QvPixelType {
 public:
  explicit QvYUV8_444(bool interlaced);
  ~QvYUV8_444() override;

  QvPixelType* Clone() const override;

 private:
  bool m_interlaced;
};
