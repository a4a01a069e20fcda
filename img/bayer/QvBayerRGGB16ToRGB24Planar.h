#pragma once

#include <cstdint>

#include "QvExport.h"
#include "QvPixelConverter.h"

// Demosaics 16-bit Bayer samples (one little-endian word each, the value in its low bits)
// into three byte planes red, green, blue by 2 x 2 replication of
// R G / G B cells, whatever the pattern and interpolation flags say.
class QV_EXPORT QvBayerRGGB16ToRGB24Planar : public QvPixelConverter {
 public:
  // shift: the right shift that brings a filter output down to 8 bits (2 for
  // 10-bit, 4 for 12-bit samples).
  QvBayerRGGB16ToRGB24Planar(const QvPixelTypeID& source, uint32_t shift);
  ~QvBayerRGGB16ToRGB24Planar() override;

  using QvPixelConverter::Convert;
  // Replicates one line pair into the three planes.
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;

 private:
  uint32_t m_shift;
};
