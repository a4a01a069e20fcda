#include "QvIdentityConverter.h"

#include <algorithm>
#include <cstring>

#include "QvResultCode.h"

QvIdentityConverter::QvIdentityConverter(const QvPixelTypeID& source, const QvPixelTypeID& destination,
                                         uint32_t sourceBytesPerPixel, uint32_t destinationBytesPerPixel)
    : QvPixelConverter(source, destination, sourceBytesPerPixel, destinationBytesPerPixel, 1, 1) {}

QvIdentityConverter::~QvIdentityConverter() = default;

// The source bytes of the pixels are copied; never more than the destination
// holds when the two sides differ in size.
uint32_t QvIdentityConverter::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                      uint32_t pixelCount) const {
  std::memcpy(destinationLine, sourceLine, std::min(GetSourceByteSize(pixelCount), GetDestinationByteSize(pixelCount)));
  return QV_RESULT_OK;
}

uint32_t QvIdentityConverter::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  std::memcpy(destinationPixel, sourcePixel, std::min(GetSourceByteSize(1), GetDestinationByteSize(1)));
  return QV_RESULT_OK;
}
