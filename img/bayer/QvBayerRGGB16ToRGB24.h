#pragma once

#include <cstdint>

#include "QvBayerDemosaicer.h"
#include "QvExport.h"

// Demosaics 16-bit Bayer samples (one little-endian word each, the value in its low bits)
// into RGB24 pixels (bytes red, green, blue): by 2 x 2 replication of
// R G / G B cells, or with FLAG_BAYER_INTERPOLATE by bilinear interpolation
// in the pattern of the flags (RGGB when they name none).
class QV_EXPORT QvBayerRGGB16ToRGB24 : public QvBayerDemosaicer {
 public:
  // shift: the right shift that brings a filter output down to 8 bits (2 for
  // 10-bit, 4 for 12-bit samples).
  QvBayerRGGB16ToRGB24(const QvPixelTypeID& source, uint32_t shift);
  ~QvBayerRGGB16ToRGB24() override;
};
