#pragma once

#include <cstdint>

#include "QvBayerDemosaicer.h"
#include "QvExport.h"

// Demosaics 8-bit Bayer samples
// into RGB24 pixels (bytes red, green, blue): by 2 x 2 replication of
// R G / G B cells, or with FLAG_BAYER_INTERPOLATE by bilinear interpolation
// in the pattern of the flags (RGGB when they name none).
class QV_EXPORT QvBayerRGGB8ToRGB24 : public QvBayerDemosaicer {
 public:
  explicit QvBayerRGGB8ToRGB24(const QvPixelTypeID& source);
  ~QvBayerRGGB8ToRGB24() override;
};
