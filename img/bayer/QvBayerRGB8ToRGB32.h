#pragma once

#include <cstdint>

#include "QvBayerDemosaicer.h"
#include "QvExport.h"

// Demosaics 8-bit Bayer samples
// into RGB32 pixels (words 0x00RRGGBB, bytes blue, green, red, 0): by 2 x 2 replication of
// G R / B G cells, or with FLAG_BAYER_INTERPOLATE by bilinear interpolation
// in the pattern of the flags (GRBG when they name none).
class QV_EXPORT QvBayerRGB8ToRGB32 : public QvBayerDemosaicer {
 public:
  explicit QvBayerRGB8ToRGB32(const QvPixelTypeID& source);
  ~QvBayerRGB8ToRGB32() override;
};
