#pragma once

// 12-bit grey in 16-bit words, or packed two samples in three bytes when the identifier
// has the packed bit. The variant bits are the modifier bits of the identifier.

#include "QvPixelType.h"

class QV_EXPORT QvGrayscale12 : public QvPixelType {
 public:
  explicit QvGrayscale12(const QvPixelTypeID& variantBits);
  ~QvGrayscale12() override;

  QvPixelType* Clone() const override;
  uint32_t GetBufferSizeFor(uint32_t width, uint32_t height) const override;
};
