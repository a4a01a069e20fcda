/*
 * Reduces packed grey pairs to one byte for each sample and places them by tap order. The
 * constructor prepares the order and the two shifts, which the line-level Convert applies to the
 * first and second word of each pair.
 */
#include "QvGrayscale16PackedToGrayscale8.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

QvGrayscale16PackedToGrayscale8::QvGrayscale16PackedToGrayscale8(const QvPixelTypeID& source, unsigned short firstShift,
                                                                 unsigned short secondShift)
    : QvPixelConverter(source, PIXEL_TYPE_GRAYSCALE8, 2, 1, 8, 1),
      m_tapOrder(qv_lines::TapOrderOf(source)),
      m_firstShift(qv_lines::WordShiftCount(firstShift)),
      m_secondShift(qv_lines::WordShiftCount(secondShift)) {}

QvGrayscale16PackedToGrayscale8::~QvGrayscale16PackedToGrayscale8() = default;

uint32_t QvGrayscale16PackedToGrayscale8::GetSourceByteSize(uint32_t pixelCount) const {
  // The base is told 2 source bytes per pixel, which does not fit packed data: 4 pixels take 6
  // bytes, and 5 pixels also 6, as only whole pairs count.
  return qv_lines::PackedByteSize(pixelCount);
}

uint32_t QvGrayscale16PackedToGrayscale8::Convert(const unsigned char* source, uint32_t sourceWidth,
                                                  uint32_t sourceHeight, unsigned char* destination,
                                                  uint32_t destinationWidth, uint32_t destinationHeight, uint32_t width,
                                                  uint32_t height, uint32_t flags, uint32_t destinationPadding) const {
  // A tap order makes the line run over the full source width, so the destination must hold that
  // many pixels.
  return QvPixelConverter::Convert(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight,
                                   m_tapOrder != 0 ? sourceWidth : width, height, flags, destinationPadding);
}

uint32_t QvGrayscale16PackedToGrayscale8::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                  uint32_t pixelCount) const {
  const uint32_t firstShift = m_firstShift;
  const uint32_t secondShift = m_secondShift;
  qv_lines::PlacePairs(
      m_tapOrder, pixelCount,
      [=](uint32_t k, uint32_t& a, uint32_t& b) {
        // The shift must bring the wanted 8 bits down to bits 0 to 7, as the mask drops the rest:
        // a shift of 8 turns 0xABCD into 0xAB, a shift of 4 into 0xBC. For the second word a shift
        // of at least 4 also drops the low four bits, which belong to the first sample.
        a = (qv_lines::FirstPackedWord(sourceLine, k) >> firstShift) & 0xFF;
        b = (qv_lines::SecondPackedWord(sourceLine, k) >> secondShift) & 0xFF;
      },
      [destinationLine](uint32_t position, uint32_t value) {
        destinationLine[position] = static_cast<unsigned char>(value);
      });
  return QV_RESULT_OK;
}
