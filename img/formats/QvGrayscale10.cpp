/*
 * Describes 10-bit grey, whose variants differ only in identifier bits.
 */
#include "QvGrayscale10.h"

QvGrayscale10::QvGrayscale10(const QvPixelTypeID& variantBits)
    : QvPixelType(variantBits | PIXEL_TYPE_GRAYSCALE10, 10, 2) {}

QvGrayscale10::~QvGrayscale10() = default;

QvPixelType* QvGrayscale10::Clone() const { return new (std::nothrow) QvGrayscale10(GetTypeID()); }

// Unpacked variants come through here too, not just those with the packed bit.
uint32_t QvGrayscale10::GetBufferSizeFor(uint32_t width, uint32_t height) const {
  return PackedBufferSize(width, height);
}
