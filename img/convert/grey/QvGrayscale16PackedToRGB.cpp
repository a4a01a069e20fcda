/*
 * Holds what the converters from packed grey to RGB share: tap order, shifts, source size and the
 * choice of line width. A subclass passes its byte sizes and shifts to the constructor, and its
 * line-level Convert calls ConvertPacked with its own layout.
 */
#include "QvGrayscale16PackedToRGB.h"

QvGrayscale16PackedToRGB::QvGrayscale16PackedToRGB(const QvPixelTypeID& source, const QvPixelTypeID& destination,
                                                   uint32_t sourceBytesPerPixel, uint32_t destinationBytesPerPixel,
                                                   uint32_t pipeliningSize, unsigned int firstShift,
                                                   unsigned int secondShift)
    : QvPixelConverter(source, destination, sourceBytesPerPixel, destinationBytesPerPixel, pipeliningSize, 1),
      m_tapOrder(qv_lines::TapOrderFor(source, destination)),
      m_firstShift(qv_lines::WordShiftCount(firstShift)),
      m_secondShift(qv_lines::WordShiftCount(secondShift)) {}

QvGrayscale16PackedToRGB::~QvGrayscale16PackedToRGB() = default;

uint32_t QvGrayscale16PackedToRGB::GetSourceByteSize(uint32_t pixelCount) const {
  // Counts three bytes for each pair, whatever sourceBytesPerPixel says: 6 pixels take 9 bytes.
  return qv_lines::PackedByteSize(pixelCount);
}

uint32_t QvGrayscale16PackedToRGB::Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight,
                                           unsigned char* destination, uint32_t destinationWidth,
                                           uint32_t destinationHeight, uint32_t width, uint32_t height, uint32_t flags,
                                           uint32_t destinationPadding) const {
  // With a tap order the whole source line is converted even if width is smaller, because the
  // place of a pixel depends on the line's pixel count.
  return QvPixelConverter::Convert(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight,
                                   m_tapOrder != 0 ? sourceWidth : width, height, flags, destinationPadding);
}
