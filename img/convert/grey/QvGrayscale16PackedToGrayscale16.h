#pragma once

// Unpacks two samples from every three bytes into one 16-bit word each, and
// puts dual-tap lines into picture order. The first sample of a pair is
// shifted left by firstShift (right when negative), the second right by
// secondShift (left when negative), both then masked; so the two leave at the
// depth of the destination type. A line of an odd pixel count converts its
// whole pairs only.

#include "QvPixelConverter.h"

class QvGrayscale16PackedToGrayscale16 : public QvPixelConverter {
 public:
  QvGrayscale16PackedToGrayscale16(const QvPixelTypeID& source, const QvPixelTypeID& destination, short secondShift,
                                   unsigned short sampleMask, short firstShift);
  ~QvGrayscale16PackedToGrayscale16() override;

  using QvPixelConverter::GetSourceByteSize;
  // Three bytes for every whole pair.
  uint32_t GetSourceByteSize(uint32_t pixelCount) const override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight, unsigned char* destination,
                   uint32_t destinationWidth, uint32_t destinationHeight, uint32_t width, uint32_t height,
                   uint32_t flags, uint32_t destinationPadding) const override;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;

  uint32_t GetTapOrder() const { return m_tapOrder; }
  short GetFirstShift() const { return m_firstShift; }
  short GetSecondShift() const { return m_secondShift; }
  unsigned short GetSampleMask() const { return m_sampleMask; }

 private:
  uint32_t m_tapOrder;
  short m_secondShift;
  unsigned short m_sampleMask;
  short m_firstShift;
};
