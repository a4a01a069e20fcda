#pragma once

// Copies pixels unchanged. Through the base frame loop, an identity converter
// from an interlaced identifier to the same layout without the interlaced bit
// takes a frame apart into line order; it also relabels a format.

#include "QvPixelConverter.h"

class QvIdentityConverter : public QvPixelConverter {
 public:
  QvIdentityConverter(const QvPixelTypeID& source, const QvPixelTypeID& destination, uint32_t sourceBytesPerPixel,
                      uint32_t destinationBytesPerPixel);
  ~QvIdentityConverter() override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;
};
