/*
 * Re-orders dual-tap lines of 8-bit grey, one byte in and one byte out for each pixel. The
 * constructor fixes the tap order for the pair of types, and both Convert overloads branch on it:
 * zero means a plain copy of the width asked for, another value a re-ordering of the whole source
 * line.
 */
#include "QvDualGrayscale8ToGrayscale8.h"

#include <cstring>

#include "QvPixelLines.h"
#include "QvResultCode.h"

QvDualGrayscale8ToGrayscale8::QvDualGrayscale8ToGrayscale8(const QvPixelTypeID& source,
                                                           const QvPixelTypeID& destination)
    : QvPixelConverter(source, destination, 1, 1, 8, 1), m_tapOrder(qv_lines::TapOrderFor(source, destination)) {}

QvDualGrayscale8ToGrayscale8::~QvDualGrayscale8ToGrayscale8() = default;

uint32_t QvDualGrayscale8ToGrayscale8::Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight,
                                               unsigned char* destination, uint32_t destinationWidth,
                                               uint32_t destinationHeight, uint32_t width, uint32_t height,
                                               uint32_t flags, uint32_t destinationPadding) const {
  // The place of a pixel depends on the pixel count of its line, so with a tap order the source
  // width replaces the width asked for; a shorter count could put pixels elsewhere. The
  // destination lines must then have room for sourceWidth pixels.
  return QvPixelConverter::Convert(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight,
                                   m_tapOrder != 0 ? sourceWidth : width, height, flags, destinationPadding);
}

uint32_t QvDualGrayscale8ToGrayscale8::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                               uint32_t pixelCount) const {
  if (m_tapOrder == 0) {
    // memcpy needs lines that do not overlap.
    std::memcpy(destinationLine, sourceLine, pixelCount);
    return QV_RESULT_OK;
  }
  // Five pixels give the pairs of bytes 0 and 1, then 2 and 3; byte 4 is left to the odd-pixel
  // step below.
  qv_lines::PlacePairs(
      m_tapOrder, pixelCount,
      [sourceLine](uint32_t k, uint32_t& a, uint32_t& b) {
        a = sourceLine[2 * k];
        b = sourceLine[2 * k + 1];
      },
      [destinationLine](uint32_t position, uint32_t value) {
        destinationLine[position] = static_cast<unsigned char>(value);
      });
  if (pixelCount % 2 != 0) {
    // An odd last pixel belongs to no pair: it fills the one free position.
    destinationLine[qv_lines::PlacementFor(m_tapOrder, pixelCount).spare] = sourceLine[pixelCount - 1];
  }
  return QV_RESULT_OK;
}
