/*
 * Converts 4:2:2 YUV bytes to RGB16, a line or a pixel at a time.
 */
#include "QvYUV8ToRGB16.h"

#include "QvResultCode.h"
#include "QvYuvLines.h"

QvYUV8ToRGB16::QvYUV8ToRGB16(const QvPixelTypeID& source) : QvPixelConverter(source, PIXEL_TYPE_RGB16, 2, 2, 8, 1) {}

QvYUV8ToRGB16::~QvYUV8ToRGB16() = default;

uint32_t QvYUV8ToRGB16::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                uint32_t pixelCount) const {
  // An odd count is allowed: of 5 pixels the last reads bytes 8 and 9 as Y and U, and no byte past
  // the 10 of the line.
  qv_lines::Yuv422Line<qv_lines::Rgb16Out>(sourceLine, destinationLine, pixelCount, *m_state,
                                           qv_lines::YuvByteSample{});
  return QV_RESULT_OK;
}

uint32_t QvYUV8ToRGB16::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  qv_lines::Yuv422Pixel<qv_lines::Rgb16Out>(sourcePixel, destinationPixel, *m_state, qv_lines::YuvByteSample{}, 4);
  return QV_RESULT_OK;
}
