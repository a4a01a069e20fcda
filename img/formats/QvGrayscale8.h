#pragma once

// 8-bit grey, one byte per pixel.

#include "QvPixelType.h"

class QV_EXPORT QvGrayscale8 : public QvPixelType {
 public:
  explicit QvGrayscale8(bool interlaced);
  QvGrayscale8(bool interlaced, const QvPixelTypeID& id);
  ~QvGrayscale8() override;

  QvPixelType* Clone() const override;

 private:
  bool m_interlaced;
};
