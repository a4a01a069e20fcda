/*
 * Unpacks 16-bit RGB words to three bytes per pixel, applying the filter FilterInForce returns at
 * each call.
 */
#include "QvRGB16ToRGB24.h"

#include "QvResultCode.h"
#include "QvRgbLines.h"

QvRGB16ToRGB24::QvRGB16ToRGB24(const QvPixelTypeID& source) : QvPixelConverter(source, PIXEL_TYPE_RGB24, 2, 3, 4, 1) {}

QvRGB16ToRGB24::~QvRGB16ToRGB24() = default;

uint32_t QvRGB16ToRGB24::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                 uint32_t pixelCount) const {
  qv_lines::Rgb16Line<qv_lines::Rgb24Out>(sourceLine, destinationLine, pixelCount, *m_state, FilterInForce());
  return QV_RESULT_OK;
}

// The class-qualified name picks this class's line overload without virtual dispatch, even when
// called on a derived object.
uint32_t QvRGB16ToRGB24::Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const {
  return QvRGB16ToRGB24::Convert(sourcePixel, destinationPixel, 1);
}
