/*
 * Reduces 16-bit grey words to bytes, a line or one pixel at a time. The constructor fixes the
 * shift once; both Convert overloads then run GreyLine with it and the current m_state.
 */
#include "QvGrayscale16ToGrayscale8.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

QvGrayscale16ToGrayscale8::QvGrayscale16ToGrayscale8(const QvPixelTypeID& source, unsigned int shift)
    : QvPixelConverter(source, PIXEL_TYPE_GRAYSCALE8, 2, 1, 4, 1), m_shift(qv_lines::WordShiftCount(shift)) {}

QvGrayscale16ToGrayscale8::~QvGrayscale16ToGrayscale8() = default;

// With m_shift 4 the word 0x1ABC becomes 0x1AB, and the byte kept is 0xAB.
uint32_t QvGrayscale16ToGrayscale8::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                            uint32_t pixelCount) const {
  qv_lines::GreyLine<qv_lines::Grey8Out>(sourceLine, destinationLine, pixelCount, *m_state,
                                         qv_lines::ShiftedWordSample{m_shift});
  return QV_RESULT_OK;
}

uint32_t QvGrayscale16ToGrayscale8::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  qv_lines::GreyLine<qv_lines::Grey8Out>(sourcePixel, destinationPixel, 1, *m_state,
                                         qv_lines::ShiftedWordSample{m_shift});
  return QV_RESULT_OK;
}
