#pragma once

#include <cstdint>

#include "QvBayerDemosaicer.h"
#include "QvExport.h"

// Demosaics 16-bit Bayer samples (one little-endian word each, the value in its low bits)
// into 5-6-5 RGB words (red in bits 11-15, green 5-10, blue 0-4): by 2 x 2 replication of
// G R / B G cells, or with FLAG_BAYER_INTERPOLATE by bilinear interpolation
// in the pattern of the flags (GRBG when they name none).
class QV_EXPORT QvBayerRGB16ToRGB16 : public QvBayerDemosaicer {
 public:
  // shift: the right shift that brings a filter output down to 8 bits (2 for
  // 10-bit, 4 for 12-bit samples).
  QvBayerRGB16ToRGB16(const QvPixelTypeID& source, uint32_t shift);
  ~QvBayerRGB16ToRGB16() override;
};
