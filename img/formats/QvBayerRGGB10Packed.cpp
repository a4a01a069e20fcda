/*
 * Describes packed 10-bit RGGB data, with tap bits carried in the identifier.
 */
#include "QvBayerRGGB10Packed.h"

QvBayerRGGB10Packed::QvBayerRGGB10Packed(bool dualOutput)
    : QvPixelType(PIXEL_TYPE_BAYER_RGGB10 | PIXEL_TYPE_PACKED | (dualOutput ? PIXEL_TYPE_DUAL_LEFT_RIGHT : 0u), 10, 2) {
}

// The base bits are ORed in, so bare tap bits and a complete identifier from Clone both work.
QvBayerRGGB10Packed::QvBayerRGGB10Packed(const QvPixelTypeID& tapBits)
    : QvPixelType(tapBits | PIXEL_TYPE_BAYER_RGGB10 | PIXEL_TYPE_PACKED, 10, 2) {}

QvBayerRGGB10Packed::~QvBayerRGGB10Packed() = default;

QvPixelType* QvBayerRGGB10Packed::Clone() const { return new (std::nothrow) QvBayerRGGB10Packed(GetTypeID()); }

uint32_t QvBayerRGGB10Packed::GetBufferSizeFor(uint32_t width, uint32_t height) const {
  return PackedBufferSize(width, height);
}
