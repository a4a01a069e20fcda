#pragma once

#include <cstdint>

#include "QvExport.h"
#include "QvPixelConverter.h"

// Demosaics 8-bit Bayer samples
// into RGB32 pixels (words 0x00RRGGBB, bytes blue, green, red, 0): by 2 x 2 replication of
// R G / G B cells, or with FLAG_BAYER_INTERPOLATE by bilinear interpolation
// in the pattern of the flags (RGGB when they name none).
class QV_EXPORT QvBayerRGGB8ToRGB32 : public QvPixelConverter {
 public:
  explicit QvBayerRGGB8ToRGB32(const QvPixelTypeID& source);
  ~QvBayerRGGB8ToRGB32() override;

  using QvPixelConverter::Convert;
  // Adds the default pattern when the flags name none, prepares the phase pair
  // and neighbour offsets, and runs the frame loop.
  uint32_t Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight, unsigned char* destination,
                   uint32_t destinationWidth, uint32_t destinationHeight, uint32_t width, uint32_t height,
                   uint32_t flags, uint32_t destinationPadding) const override;
  // One line pair by replication, or one line by interpolation.
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;

 protected:
  // 1 while the flags of the current call hold FLAG_BAYER_INTERPOLATE, else 2.
  uint32_t GetLinesPerConvert() const override;
  uint32_t ConvertFast(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const;
  // 0, 18 for a line or frame too small to interpolate, 33 on an exception.
  uint32_t ConvertInterpolate(const unsigned char* sourceLine, unsigned char* destinationLine,
                              uint32_t pixelCount) const;

 private:
  // Set by each frame conversion before its first line.
  mutable int32_t m_phasePair[2] = {};
  mutable int32_t m_offsets[36] = {};
  mutable uint32_t m_lineCount = 0;
};
