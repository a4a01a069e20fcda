/*
 * Converts 4:2:2 YUV in 16-bit words to RGB16, bringing each word down to 8 bits by a shift fixed
 * at construction.
 */
#include "QvYUV10ToRGB16.h"

#include "QvResultCode.h"
#include "QvYuvLines.h"

QvYUV10ToRGB16::QvYUV10ToRGB16(const QvPixelTypeID& source, unsigned int shift)
    : QvPixelConverter(source, PIXEL_TYPE_RGB16, 4, 2, 4, 1), m_shift(qv_lines::WordShiftCount(shift)) {}

QvYUV10ToRGB16::~QvYUV10ToRGB16() = default;

uint32_t QvYUV10ToRGB16::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                 uint32_t pixelCount) const {
  // With m_shift at 2, a Y word of 940 becomes 235; bits still above the low eight after the shift
  // are masked off.
  qv_lines::Yuv422Line<qv_lines::Rgb16Out>(sourceLine, destinationLine, pixelCount, *m_state,
                                           qv_lines::YuvShiftedWordSample{m_shift});
  return QV_RESULT_OK;
}

uint32_t QvYUV10ToRGB16::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  qv_lines::Yuv422Pixel<qv_lines::Rgb16Out>(sourcePixel, destinationPixel, *m_state,
                                            qv_lines::YuvShiftedWordSample{m_shift}, 8);
  return QV_RESULT_OK;
}
