/*
 * Repeats each grey byte three times, with no shift involved. Both Convert overloads hand the work
 * to GreyLine with the Grey8Sample reader.
 */
#include "QvGrayscale8ToRGB24.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

QvGrayscale8ToRGB24::QvGrayscale8ToRGB24(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24, 1, 3, 4, 1) {}

QvGrayscale8ToRGB24::~QvGrayscale8ToRGB24() = default;

uint32_t QvGrayscale8ToRGB24::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                      uint32_t pixelCount) const {
  qv_lines::GreyLine<qv_lines::Rgb24Out>(sourceLine, destinationLine, pixelCount, *m_state, qv_lines::Grey8Sample{});
  return QV_RESULT_OK;
}

// One pixel is a line of length 1 here, read against the same m_state.
uint32_t QvGrayscale8ToRGB24::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  qv_lines::GreyLine<qv_lines::Rgb24Out>(sourcePixel, destinationPixel, 1, *m_state, qv_lines::Grey8Sample{});
  return QV_RESULT_OK;
}
