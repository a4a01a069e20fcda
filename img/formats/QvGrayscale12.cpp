/*
 * Describes 12-bit grey, whose variants differ only in identifier bits.
 */
#include "QvGrayscale12.h"

QvGrayscale12::QvGrayscale12(const QvPixelTypeID& variantBits)
    : QvPixelType(variantBits | PIXEL_TYPE_GRAYSCALE12, 12, 2) {}

QvGrayscale12::~QvGrayscale12() = default;

QvPixelType* QvGrayscale12::Clone() const { return new (std::nothrow) QvGrayscale12(GetTypeID()); }

// Unpacked variants come through here too, not just those with the packed bit.
uint32_t QvGrayscale12::GetBufferSizeFor(uint32_t width, uint32_t height) const {
  return PackedBufferSize(width, height);
}
