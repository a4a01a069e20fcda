/*
 * Widens grey words by shifting each one left by a count fixed in the constructor. The
 * single-pixel overload runs the line overload, so the shift is written once.
 */
#include "QvGrayscale16ToGrayscale16LeftShift.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

QvGrayscale16ToGrayscale16LeftShift::QvGrayscale16ToGrayscale16LeftShift(const QvPixelTypeID& source,
                                                                         const QvPixelTypeID& destination,
                                                                         unsigned int shift)
    : QvPixelConverter(source, destination, 2, 2, 4, 1), m_shift(qv_lines::WordShiftCount(shift)) {}

QvGrayscale16ToGrayscale16LeftShift::~QvGrayscale16ToGrayscale16LeftShift() = default;

uint32_t QvGrayscale16ToGrayscale16LeftShift::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                      uint32_t pixelCount) const {
  for (uint32_t i = 0; i < pixelCount; ++i) {
    // With a shift of 4, 0x0ABC becomes 0xABC0, and so does 0x1ABC: the mask cuts off what passes
    // bit 15.
    qv_lines::PutWord(destinationLine + 2 * i, (qv_lines::Word(sourceLine + 2 * i) << m_shift) & 0xFFFF);
  }
  return QV_RESULT_OK;
}

uint32_t QvGrayscale16ToGrayscale16LeftShift::Convert(const unsigned char* sourcePixel,
                                                      unsigned char* destinationPixel) const {
  // The call is virtual, so a subclass that overrides the line overload changes this one too.
  return Convert(sourcePixel, destinationPixel, 1);
}
