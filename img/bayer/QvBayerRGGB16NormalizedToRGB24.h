#pragma once

#include <cstdint>

#include "QvBayerDemosaicer.h"
#include "QvExport.h"

// Demosaics top-aligned 16-bit Bayer samples (only the high byte of each word is read)
// into RGB24 pixels (bytes red, green, blue): by 2 x 2 replication of
// R G / G B cells, or with FLAG_BAYER_INTERPOLATE by bilinear interpolation
// in the pattern of the flags (RGGB when they name none).
class QV_EXPORT QvBayerRGGB16NormalizedToRGB24 : public QvBayerDemosaicer {
 public:
  explicit QvBayerRGGB16NormalizedToRGB24(const QvPixelTypeID& source);
  ~QvBayerRGGB16NormalizedToRGB24() override;
};
