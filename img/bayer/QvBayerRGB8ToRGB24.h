#pragma once

#include <cstdint>

#include "QvBayerDemosaicer.h"
#include "QvExport.h"

// Demosaics 8-bit Bayer samples
// into RGB24 pixels (bytes red, green, blue): by 2 x 2 replication of
// G R / B G cells, or with FLAG_BAYER_INTERPOLATE by bilinear interpolation
// in the pattern of the flags (GRBG when they name none).
class QV_EXPORT QvBayerRGB8ToRGB24 : public QvBayerDemosaicer {
 public:
  explicit QvBayerRGB8ToRGB24(const QvPixelTypeID& source);
  ~QvBayerRGB8ToRGB24() override;
};
