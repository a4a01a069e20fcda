/*
 * Copies RGB16 pixels byte for byte without reading m_state or the filter.
 */
#include "QvRGB16ToRGB16.h"

#include <cstring>

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB16ToRGB16::QvRGB16ToRGB16(const QvPixelTypeID& source) : QvPixelConverter(source, PIXEL_TYPE_RGB16, 2, 2, 4, 1) {}

QvRGB16ToRGB16::~QvRGB16ToRGB16() = default;

uint32_t QvRGB16ToRGB16::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                 uint32_t pixelCount) const {
  // Source and destination must not overlap, as memcpy requires. 640 pixels copy 1280 bytes; a
  // count of 0 copies nothing.
  std::memcpy(destinationLine, sourceLine, 2 * size_t{pixelCount});
  return QV_RESULT_OK;
}

uint32_t QvRGB16ToRGB16::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB16ToRGB16::Convert(sourcePixel, destinationPixel, 1);
}
