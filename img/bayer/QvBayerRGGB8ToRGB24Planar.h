#pragma once

#include <cstdint>

#include "QvExport.h"
#include "QvPixelConverter.h"

// Demosaics 8-bit Bayer samples
// into three byte planes red, green, blue by 2 x 2 replication of
// R G / G B cells, whatever the pattern and interpolation flags say.
class QV_EXPORT QvBayerRGGB8ToRGB24Planar : public QvPixelConverter {
 public:
  explicit QvBayerRGGB8ToRGB24Planar(const QvPixelTypeID& source);
  ~QvBayerRGGB8ToRGB24Planar() override;

  using QvPixelConverter::Convert;
  // Replicates one line pair into the three planes.
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
};
