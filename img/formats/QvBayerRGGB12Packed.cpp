/*
 * Describes packed 12-bit RGGB data in plain or dual output form, a choice that Clone repeats
 * through the stored flag.
 */
#include "QvBayerRGGB12Packed.h"

QvBayerRGGB12Packed::QvBayerRGGB12Packed(bool dualOutput)
    : QvPixelType(PIXEL_TYPE_BAYER_RGGB12 | PIXEL_TYPE_PACKED | (dualOutput ? PIXEL_TYPE_DUAL_LEFT_RIGHT : 0u), 12, 2),
      m_dualOutput(dualOutput) {}

QvBayerRGGB12Packed::~QvBayerRGGB12Packed() = default;

QvPixelType* QvBayerRGGB12Packed::Clone() const { return new (std::nothrow) QvBayerRGGB12Packed(m_dualOutput); }

// Six samples take 9 bytes packed, not 12.
uint32_t QvBayerRGGB12Packed::GetBufferSizeFor(uint32_t width, uint32_t height) const {
  return PackedBufferSize(width, height);
}
