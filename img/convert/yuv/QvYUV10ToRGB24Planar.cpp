/*
 * Converts 4:2:2 YUV in 16-bit words to planar RGB24; the line and pixel forms share one shift, so
 * both reduce a sample alike.
 */
#include "QvYUV10ToRGB24Planar.h"

#include "QvResultCode.h"
#include "QvYuvLines.h"

QvYUV10ToRGB24Planar::QvYUV10ToRGB24Planar(const QvPixelTypeID& source, unsigned int shift)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24_PLANAR, 4, 3, 4, 1), m_shift(qv_lines::WordShiftCount(shift)) {}

QvYUV10ToRGB24Planar::~QvYUV10ToRGB24Planar() = default;

uint32_t QvYUV10ToRGB24Planar::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                       uint32_t pixelCount) const {
  qv_lines::Yuv422Line<qv_lines::PlanarOut>(sourceLine, destinationLine, pixelCount, *m_state,
                                            qv_lines::YuvShiftedWordSample{m_shift});
  return QV_RESULT_OK;
}

uint32_t QvYUV10ToRGB24Planar::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  // The source must point into its real frame, not at a lone copied pixel: a second pixel takes
  // its U from the word before the address and its V from the word after it.
  qv_lines::Yuv422Pixel<qv_lines::PlanarOut>(sourcePixel, destinationPixel, *m_state,
                                             qv_lines::YuvShiftedWordSample{m_shift}, 8);
  return QV_RESULT_OK;
}
