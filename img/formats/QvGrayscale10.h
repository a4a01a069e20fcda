#pragma once

// 10-bit grey in 16-bit words, or packed two samples in three bytes when the identifier
// has the packed bit. The variant bits are the modifier bits of the identifier.

#include "QvPixelType.h"

class QV_EXPORT QvGrayscale10 : public QvPixelType {
 public:
  explicit QvGrayscale10(const QvPixelTypeID& variantBits);
  ~QvGrayscale10() override;

  QvPixelType* Clone() const override;
  uint32_t GetBufferSizeFor(uint32_t width, uint32_t height) const override;
};
