#pragma once

#include <cstdint>

#include "QvBayerDemosaicer.h"
#include "QvExport.h"

// Demosaics 16-bit Bayer samples (one little-endian word each, the value in its low bits)
// into RGB48 pixels (16-bit words red, green, blue): by 2 x 2 replication of
// R G / G B cells, or with FLAG_BAYER_INTERPOLATE by bilinear interpolation
// in the pattern of the flags (RGGB when they name none).
class QV_EXPORT QvBayerRGGB16ToRGB48 : public QvBayerDemosaicer {
 public:
  // normalized: the destination is the normalized RGB48 identifier 0x120004
  // (else 0x20004); nothing else changes.
  QvBayerRGGB16ToRGB48(const QvPixelTypeID& source, bool normalized);
  ~QvBayerRGGB16ToRGB48() override;
};
