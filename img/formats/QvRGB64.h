#pragma once

// RGB in four 16-bit words per pixel, least- or most-significant-bit aligned (normalized).

#include "QvPixelType.h"

class QV_EXPORT QvRGB64 : public QvPixelType {
 public:
  explicit QvRGB64(bool normalized);
  QvRGB64(const QvPixelTypeID& id, unsigned short bits, unsigned short bytes, bool normalized);
  ~QvRGB64() override;

  QvPixelType* Clone() const override;

 private:
  bool m_normalized;
};
