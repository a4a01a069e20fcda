#pragma once

// Base of the converters from packed 10- or 12-bit grey (two samples in three
// bytes) to the RGB display formats: the top 8 bits of each sample, as a grey
// pixel, with dual-tap lines put into picture order. A line of an odd pixel
// count converts its whole pairs only.

#include "QvPixelConverter.h"
#include "QvPixelLines.h"

class QvGrayscale16PackedToRGB : public QvPixelConverter {
 public:
  QvGrayscale16PackedToRGB(const QvPixelTypeID& source, const QvPixelTypeID& destination, uint32_t sourceBytesPerPixel,
                           uint32_t destinationBytesPerPixel, uint32_t pipeliningSize, unsigned int firstShift,
                           unsigned int secondShift);
  ~QvGrayscale16PackedToRGB() override;

  using QvPixelConverter::GetSourceByteSize;
  uint32_t GetSourceByteSize(uint32_t pixelCount) const override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight, unsigned char* destination,
                   uint32_t destinationWidth, uint32_t destinationHeight, uint32_t width, uint32_t height,
                   uint32_t flags, uint32_t destinationPadding) const override;

 protected:
  // The line conversion of a subclass, for its destination layout Out.
  template <class Out>
  void ConvertPacked(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const {
    const Out out(destinationLine, *m_state);
    const uint32_t firstShift = m_firstShift;
    const uint32_t secondShift = m_secondShift;
    qv_lines::PlacePairs(
        m_tapOrder, pixelCount,
        [=](uint32_t k, uint32_t& a, uint32_t& b) {
          a = (qv_lines::FirstPackedWord(sourceLine, k) >> firstShift) & 0xFF;
          b = (qv_lines::SecondPackedWord(sourceLine, k) >> secondShift) & 0xFF;
        },
        [&out](uint32_t position, uint32_t g) { out.Grey(position, g); });
  }

 private:
  uint32_t m_tapOrder;
  uint32_t m_firstShift;
  uint32_t m_secondShift;
};
