#pragma once

#include <cstdint>

#include "QvBayerDemosaicer.h"
#include "QvExport.h"

// Demosaics 8-bit Bayer samples
// into RGB32 pixels (words 0x00RRGGBB, bytes blue, green, red, 0): by 2 x 2 replication of
// R G / G B cells, or with FLAG_BAYER_INTERPOLATE by bilinear interpolation
// in the pattern of the flags (RGGB when they name none).
class QV_EXPORT QvBayerRGGB8ToRGB32 : public QvBayerDemosaicer {
 public:
  explicit QvBayerRGGB8ToRGB32(const QvPixelTypeID& source);
  ~QvBayerRGGB8ToRGB32() override;
};
