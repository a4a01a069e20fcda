/*
 * Converts three-byte YUV pixels to RGB24, with the byte order of Y, U and V chosen at
 * construction.
 */
#include "QvYUV8444ToRGB24.h"

#include <algorithm>

#include "QvResultCode.h"
#include "QvYuvLines.h"

QvYUV8444ToRGB24::QvYUV8444ToRGB24(const QvPixelTypeID& source, unsigned int yOffset, unsigned int uOffset,
                                   unsigned int vOffset)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24, 3, 3, 4, 1),
      m_yOffset(std::min(yOffset, 2u)),
      m_uOffset(std::min(uOffset, 2u)),
      m_vOffset(std::min(vOffset, 2u)) {}

QvYUV8444ToRGB24::~QvYUV8444ToRGB24() = default;

uint32_t QvYUV8444ToRGB24::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                   uint32_t pixelCount) const {
  qv_lines::Yuv444Line<qv_lines::Rgb24Out>(sourceLine, destinationLine, pixelCount, *m_state, m_yOffset, m_uOffset,
                                           m_vOffset);
  return QV_RESULT_OK;
}

uint32_t QvYUV8444ToRGB24::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  // Each pixel carries its own U and V, so a line of one pixel gives the result whatever the
  // address.
  qv_lines::Yuv444Line<qv_lines::Rgb24Out>(sourcePixel, destinationPixel, 1, *m_state, m_yOffset, m_uOffset, m_vOffset);
  return QV_RESULT_OK;
}
