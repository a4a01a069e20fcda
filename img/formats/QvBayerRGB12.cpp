/*
 * Describes 12-bit GRBG samples in two-byte words; the normalized flag alone is enough to rebuild
 * a copy.
 */
#include "QvBayerRGB12.h"

QvBayerRGB12::QvBayerRGB12(bool normalized)
    : QvPixelType(PIXEL_TYPE_BAYER_GRBG12 | (normalized ? PIXEL_TYPE_NORMALIZED : 0u), 12, 2),
      m_normalized(normalized) {}

QvBayerRGB12::~QvBayerRGB12() = default;

QvPixelType* QvBayerRGB12::Clone() const { return new (std::nothrow) QvBayerRGB12(m_normalized); }
