/*
 * Describes packed 10-bit GRBG data, with tap bits carried in the identifier.
 */
#include "QvBayerRGB10Packed.h"

QvBayerRGB10Packed::QvBayerRGB10Packed(bool dualOutput)
    : QvPixelType(PIXEL_TYPE_BAYER_GRBG10 | PIXEL_TYPE_PACKED | (dualOutput ? PIXEL_TYPE_DUAL_LEFT_RIGHT : 0u), 10, 2) {
}

// ORing bits already set changes nothing, so Clone can pass its whole identifier.
QvBayerRGB10Packed::QvBayerRGB10Packed(const QvPixelTypeID& tapBits)
    : QvPixelType(tapBits | PIXEL_TYPE_BAYER_GRBG10 | PIXEL_TYPE_PACKED, 10, 2) {}

QvBayerRGB10Packed::~QvBayerRGB10Packed() = default;

QvPixelType* QvBayerRGB10Packed::Clone() const { return new (std::nothrow) QvBayerRGB10Packed(GetTypeID()); }

// Four samples take 6 bytes packed, not 8.
uint32_t QvBayerRGB10Packed::GetBufferSizeFor(uint32_t width, uint32_t height) const {
  return PackedBufferSize(width, height);
}
