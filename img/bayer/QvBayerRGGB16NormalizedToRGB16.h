#pragma once

#include <cstdint>

#include "QvBayerDemosaicer.h"
#include "QvExport.h"

// Demosaics top-aligned 16-bit Bayer samples (only the high byte of each word is read)
// into 5-6-5 RGB words (red in bits 11-15, green 5-10, blue 0-4): by 2 x 2 replication of
// R G / G B cells, or with FLAG_BAYER_INTERPOLATE by bilinear interpolation
// in the pattern of the flags (RGGB when they name none).
class QV_EXPORT QvBayerRGGB16NormalizedToRGB16 : public QvBayerDemosaicer {
 public:
  explicit QvBayerRGGB16NormalizedToRGB16(const QvPixelTypeID& source);
  ~QvBayerRGGB16NormalizedToRGB16() override;
};
