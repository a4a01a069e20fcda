/*
 * Unpacks pairs of grey samples from three bytes into two 16-bit words and places them by tap
 * order. The constructor fixes the order, the shifts and the mask; the picture-level Convert
 * settles the line width, and the line-level one does the unpacking.
 */
#include "QvGrayscale16PackedToGrayscale16.h"

#include "QvPixelLines.h"
#include "QvResultCode.h"

// secondShift comes before firstShift here, and both are short, so swapped arguments compile
// without notice. They are stored with their sign, because the sign picks the direction.
QvGrayscale16PackedToGrayscale16::QvGrayscale16PackedToGrayscale16(const QvPixelTypeID& source,
                                                                   const QvPixelTypeID& destination, short secondShift,
                                                                   unsigned short sampleMask, short firstShift)
    : QvPixelConverter(source, destination, 2, 2, 8, 1),
      m_tapOrder(qv_lines::TapOrderFor(source, destination)),
      m_secondShift(secondShift),
      m_sampleMask(sampleMask),
      m_firstShift(firstShift) {}

QvGrayscale16PackedToGrayscale16::~QvGrayscale16PackedToGrayscale16() = default;

uint32_t QvGrayscale16PackedToGrayscale16::GetSourceByteSize(uint32_t pixelCount) const {
  return qv_lines::PackedByteSize(pixelCount);
}

uint32_t QvGrayscale16PackedToGrayscale16::Convert(const unsigned char* source, uint32_t sourceWidth,
                                                   uint32_t sourceHeight, unsigned char* destination,
                                                   uint32_t destinationWidth, uint32_t destinationHeight,
                                                   uint32_t width, uint32_t height, uint32_t flags,
                                                   uint32_t destinationPadding) const {
  // Re-ordering needs the whole source line, since places depend on its pixel count; only without
  // a tap order does the width asked for count.
  return QvPixelConverter::Convert(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight,
                                   m_tapOrder != 0 ? sourceWidth : width, height, flags, destinationPadding);
}

uint32_t QvGrayscale16PackedToGrayscale16::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                   uint32_t pixelCount) const {
  const uint32_t mask = m_sampleMask;
  const int32_t firstShift = m_firstShift;
  const int32_t secondShift = m_secondShift;
  qv_lines::PlacePairs(
      m_tapOrder, pixelCount,
      [=](uint32_t k, uint32_t& a, uint32_t& b) {
        // With firstShift -4 and mask 0x0FFF the word 0xABC0 becomes 0x0ABC. With secondShift 4
        // the second word 0xDEF5 is cleared to 0xDEF0, and the negated shift moves it right to
        // 0x0DEF.
        a = qv_lines::ShiftLeft16(qv_lines::FirstPackedWord(sourceLine, k), firstShift) & mask;
        // The low four bits of the second word belong to the first sample:
        // they are cleared, or a small shift would carry them into the result.
        b = qv_lines::ShiftLeft16(qv_lines::SecondPackedWord(sourceLine, k) & 0xFFF0, -secondShift) & mask;
      },
      [destinationLine](uint32_t position, uint32_t value) {
        // Positions count pixels, so the byte offset is twice the position.
        qv_lines::PutWord(destinationLine + 2 * position, value);
      });
  return QV_RESULT_OK;
}
