#pragma once

// 14-bit grey in 16-bit words, least- or most-significant-bit aligned (normalized).

#include "QvPixelType.h"

class QV_EXPORT QvGrayscale14 : public QvPixelType {
 public:
  QvGrayscale14(bool normalized, bool interlaced);
  ~QvGrayscale14() override;

  QvPixelType* Clone() const override;

 private:
  bool m_normalized;
  bool m_interlaced;
};
