/*
 * Expands 16-bit grey words to three equal bytes per pixel, using the shift fixed at construction
 * and the state found in m_state at each call.
 */
#include "QvGrayscale16ToRGB24.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

QvGrayscale16ToRGB24::QvGrayscale16ToRGB24(const QvPixelTypeID& source, unsigned int shift)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24, 2, 3, 4, 1), m_shift(qv_lines::WordShiftCount(shift)) {}

QvGrayscale16ToRGB24::~QvGrayscale16ToRGB24() = default;

uint32_t QvGrayscale16ToRGB24::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                       uint32_t pixelCount) const {
  qv_lines::GreyLine<qv_lines::Rgb24Out>(sourceLine, destinationLine, pixelCount, *m_state,
                                         qv_lines::ShiftedWordSample{m_shift});
  return QV_RESULT_OK;
}

// Uses the line template with a count of 1 and the same m_shift, so single pixels and whole lines
// share one conversion path.
uint32_t QvGrayscale16ToRGB24::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  qv_lines::GreyLine<qv_lines::Rgb24Out>(sourcePixel, destinationPixel, 1, *m_state,
                                         qv_lines::ShiftedWordSample{m_shift});
  return QV_RESULT_OK;
}
