/*
 * Converts 4:2:2 YUV bytes to planar RGB24, sharing the loops of the other YUV converters and
 * changing only how results are stored.
 */
#include "QvYUV8ToRGB24Planar.h"

#include "QvResultCode.h"
#include "QvYuvLines.h"

QvYUV8ToRGB24Planar::QvYUV8ToRGB24Planar(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24_PLANAR, 2, 3, 8, 1) {}

QvYUV8ToRGB24Planar::~QvYUV8ToRGB24Planar() = default;

uint32_t QvYUV8ToRGB24Planar::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                      uint32_t pixelCount) const {
  qv_lines::Yuv422Line<qv_lines::PlanarOut>(sourceLine, destinationLine, pixelCount, *m_state,
                                            qv_lines::YuvByteSample{});
  return QV_RESULT_OK;
}

uint32_t QvYUV8ToRGB24Planar::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  // The 4 is the byte size of a pair: at an address 2 past a multiple of 4, U is the byte before
  // and V the byte after.
  qv_lines::Yuv422Pixel<qv_lines::PlanarOut>(sourcePixel, destinationPixel, *m_state, qv_lines::YuvByteSample{}, 4);
  return QV_RESULT_OK;
}
