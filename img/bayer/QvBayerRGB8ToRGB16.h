#pragma once

#include <cstdint>

#include "QvBayerDemosaicer.h"
#include "QvExport.h"

// Demosaics 8-bit Bayer samples
// into 5-6-5 RGB words (red in bits 11-15, green 5-10, blue 0-4): by 2 x 2 replication of
// G R / B G cells, or with FLAG_BAYER_INTERPOLATE by bilinear interpolation
// in the pattern of the flags (GRBG when they name none).
class QV_EXPORT QvBayerRGB8ToRGB16 : public QvBayerDemosaicer {
 public:
  explicit QvBayerRGB8ToRGB16(const QvPixelTypeID& source);
  ~QvBayerRGB8ToRGB16() override;
};
