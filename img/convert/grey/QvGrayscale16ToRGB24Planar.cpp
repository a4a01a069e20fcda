/*
 * Writes 16-bit grey to three separate planes, the shifted byte repeated in each. GreyLine does
 * the work for a line and for one pixel alike.
 */
#include "QvGrayscale16ToRGB24Planar.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

QvGrayscale16ToRGB24Planar::QvGrayscale16ToRGB24Planar(const QvPixelTypeID& source, unsigned int shift)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24_PLANAR, 2, 3, 4, 1), m_shift(qv_lines::WordShiftCount(shift)) {}

QvGrayscale16ToRGB24Planar::~QvGrayscale16ToRGB24Planar() = default;

// One destination pointer serves all three planes, and *m_state goes along with it, so the state
// must be set before either overload is called.
uint32_t QvGrayscale16ToRGB24Planar::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                             uint32_t pixelCount) const {
  qv_lines::GreyLine<qv_lines::PlanarOut>(sourceLine, destinationLine, pixelCount, *m_state,
                                          qv_lines::ShiftedWordSample{m_shift});
  return QV_RESULT_OK;
}

uint32_t QvGrayscale16ToRGB24Planar::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  qv_lines::GreyLine<qv_lines::PlanarOut>(sourcePixel, destinationPixel, 1, *m_state,
                                          qv_lines::ShiftedWordSample{m_shift});
  return QV_RESULT_OK;
}
