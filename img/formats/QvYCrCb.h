#pragma once

// 8-bit YCrCb 4:4:4: three bytes Y, Cr, Cb per pixel. Sized at three whole bytes per pixel
// although its identifier carries the packed bit.

#include "QvPixelType.h"

class QV_EXPORT QvYCrCb : public QvPixelType {
 public:
  explicit QvYCrCb(bool interlaced);
  ~QvYCrCb() override;

  QvPixelType* Clone() const override;

 private:
  bool m_interlaced;
};
