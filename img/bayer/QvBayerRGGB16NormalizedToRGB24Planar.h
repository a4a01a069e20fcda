#pragma once

#include <cstdint>

#include "QvExport.h"
#include "QvPixelConverter.h"

// Demosaics top-aligned 16-bit Bayer samples (only the high byte of each word is read)
// into three byte planes red, green, blue by 2 x 2 replication of
// R G / G B cells, whatever the pattern and interpolation flags say.
class QV_EXPORT QvBayerRGGB16NormalizedToRGB24Planar : public QvPixelConverter {
 public:
  explicit QvBayerRGGB16NormalizedToRGB24Planar(const QvPixelTypeID& source);
  ~QvBayerRGGB16NormalizedToRGB24Planar() override;

  using QvPixelConverter::Convert;
  // Replicates one line pair into the three planes.
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
};
