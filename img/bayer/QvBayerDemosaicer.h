#pragma once

#include <cstdint>

#include "BayerPixels.h"
#include "QvExport.h"
#include "QvPixelConverter.h"

// The common part of the Bayer converters that replicate or interpolate: the
// frame conversion adds the class's default pattern when the flags name none,
// prepares the phase pair and neighbour offsets and runs the base frame loop;
// the line conversion demosaics one line pair by 2 x 2 replication, or one
// line by interpolation with FLAG_BAYER_INTERPOLATE. Each concrete class only
// names its identifiers, sizes and sample layout.
class QV_EXPORT QvBayerDemosaicer : public QvPixelConverter {
 public:
  ~QvBayerDemosaicer() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight, unsigned char* destination,
                   uint32_t destinationWidth, uint32_t destinationHeight, uint32_t width, uint32_t height,
                   uint32_t flags, uint32_t destinationPadding) const override;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;

 protected:
  // How a class reads its samples and writes its pixels.
  struct Layout {
    bayer::Source source;
    bayer::Output output;
    bayer::Family family;
    uint32_t defaultPattern;  // FLAG_BAYER_GRBG or FLAG_BAYER_RGGB
    uint32_t shift;           // right shift of a filter output to 8 bits (0 where unused)
  };

  QvBayerDemosaicer(const QvPixelTypeID& source, const QvPixelTypeID& destination, uint32_t sourceBytes,
                    uint32_t destinationBytes, uint32_t pipeliningSize, uint32_t linesPerConvert, const Layout& layout);

  // 1 while the flags of the current call hold FLAG_BAYER_INTERPOLATE, else 2.
  uint32_t GetLinesPerConvert() const override;
  uint32_t ConvertFast(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const;
  // 0, 18 for a line or frame too small to interpolate, 33 on an exception.
  uint32_t ConvertInterpolate(const unsigned char* sourceLine, unsigned char* destinationLine,
                              uint32_t pixelCount) const;

 private:
  const Layout m_layout;
  // Set by each frame conversion before its first line.
  mutable int32_t m_phasePair[2] = {};
  mutable int32_t m_offsets[36] = {};
  mutable uint32_t m_lineCount = 0;
};
