/*
 * Describes packed 12-bit GRBG data; the dual output flag alone determines the identifier, so
 * Clone passes just that.
 */
#include "QvBayerRGB12Packed.h"

QvBayerRGB12Packed::QvBayerRGB12Packed(bool dualOutput)
    : QvPixelType(PIXEL_TYPE_BAYER_GRBG12 | PIXEL_TYPE_PACKED | (dualOutput ? PIXEL_TYPE_DUAL_LEFT_RIGHT : 0u), 12, 2),
      m_dualOutput(dualOutput) {}

QvBayerRGB12Packed::~QvBayerRGB12Packed() = default;

QvPixelType* QvBayerRGB12Packed::Clone() const { return new (std::nothrow) QvBayerRGB12Packed(m_dualOutput); }

// Two samples share three bytes, so the two-byte pixel size does not apply.
uint32_t QvBayerRGB12Packed::GetBufferSizeFor(uint32_t width, uint32_t height) const {
  return PackedBufferSize(width, height);
}
