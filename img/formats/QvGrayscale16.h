#pragma once

// 16-bit grey, one 16-bit word per pixel.

#include "QvPixelType.h"

class QV_EXPORT QvGrayscale16 : public QvPixelType {
 public:
  explicit QvGrayscale16(bool interlaced);
  ~QvGrayscale16() override;

  QvPixelType* Clone() const override;

 private:
  bool m_interlaced;
};
