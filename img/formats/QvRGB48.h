#pragma once

// RGB in three 16-bit words per pixel, least- or most-significant-bit aligned (normalized).

#include "QvPixelType.h"

class QV_EXPORT QvRGB48 : public QvPixelType {
 public:
  explicit QvRGB48(bool normalized);
  QvRGB48(const QvPixelTypeID& id, unsigned short bits, unsigned short bytes, bool normalized);
  ~QvRGB48() override;

  QvPixelType* Clone() const override;

 private:
  bool m_normalized;
};
