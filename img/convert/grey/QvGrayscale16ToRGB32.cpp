/*
 * Turns 16-bit grey words into four-byte pixels holding the shifted grey in each byte, for whole
 * lines and single pixels through one template.
 */
#include "QvGrayscale16ToRGB32.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

// Passes the caller's shift through WordShiftCount before storing it; both Convert methods use
// m_shift as it stands and do no check of their own.
QvGrayscale16ToRGB32::QvGrayscale16ToRGB32(const QvPixelTypeID& source, unsigned int shift)
    : QvPixelConverter(source, PIXEL_TYPE_RGB32, 2, 4, 4, 1), m_shift(qv_lines::WordShiftCount(shift)) {}

QvGrayscale16ToRGB32::~QvGrayscale16ToRGB32() = default;

uint32_t QvGrayscale16ToRGB32::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                       uint32_t pixelCount) const {
  qv_lines::GreyLine<qv_lines::Rgb32Out>(sourceLine, destinationLine, pixelCount, *m_state,
                                         qv_lines::ShiftedWordSample{m_shift});
  return QV_RESULT_OK;
}

uint32_t QvGrayscale16ToRGB32::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  qv_lines::GreyLine<qv_lines::Rgb32Out>(sourcePixel, destinationPixel, 1, *m_state,
                                         qv_lines::ShiftedWordSample{m_shift});
  return QV_RESULT_OK;
}
