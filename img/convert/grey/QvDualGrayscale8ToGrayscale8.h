#pragma once

// Puts the pixels of an 8-bit dual-tap line into picture order. The two taps'
// pixels alternate in the line (the first tap at even positions); the tap
// order of the source identifier says where each tap belongs. Whole source
// lines are re-ordered, whatever width is asked for.

#include "QvPixelConverter.h"

class QvDualGrayscale8ToGrayscale8 : public QvPixelConverter {
 public:
  QvDualGrayscale8ToGrayscale8(const QvPixelTypeID& source, const QvPixelTypeID& destination);
  ~QvDualGrayscale8ToGrayscale8() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight, unsigned char* destination,
                   uint32_t destinationWidth, uint32_t destinationHeight, uint32_t width, uint32_t height,
                   uint32_t flags, uint32_t destinationPadding) const override;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;

  uint32_t GetTapOrder() const { return m_tapOrder; }

 private:
  uint32_t m_tapOrder;
};
