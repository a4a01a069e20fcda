#pragma once

// Packed 10- or 12-bit grey (two samples in three bytes) to 8-bit grey: the
// top 8 bits of each sample, with dual-tap lines put into picture order. A
// line of an odd pixel count converts its whole pairs only.

#include "QvPixelConverter.h"

class QvGrayscale16PackedToGrayscale8 : public QvPixelConverter {
 public:
  QvGrayscale16PackedToGrayscale8(const QvPixelTypeID& source, unsigned short firstShift, unsigned short secondShift);
  ~QvGrayscale16PackedToGrayscale8() override;

  using QvPixelConverter::GetSourceByteSize;
  uint32_t GetSourceByteSize(uint32_t pixelCount) const override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight, unsigned char* destination,
                   uint32_t destinationWidth, uint32_t destinationHeight, uint32_t width, uint32_t height,
                   uint32_t flags, uint32_t destinationPadding) const override;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;

 private:
  uint32_t m_tapOrder;
  uint32_t m_firstShift;
  uint32_t m_secondShift;
};
