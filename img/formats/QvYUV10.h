#pragma once

// 10-bit YUV 4:2:2: pairs of pixels in four 16-bit words Y0, U, Y1, V.

#include "QvPixelType.h"

class QV_EXPORT QvYUV10 : public QvPixelType {
 public:
  QvYUV10(bool interlaced, bool normalized);
  ~QvYUV10() override;

  QvPixelType* Clone() const override;

 private:
  bool m_interlaced;
  bool m_normalized;
};
