/*
 * Describes 10-bit GRBG samples held in two-byte words, plain or normalized.
 */
#include "QvBayerRGB10.h"

QvBayerRGB10::QvBayerRGB10(bool normalized)
    : QvPixelType(PIXEL_TYPE_BAYER_GRBG10 | (normalized ? PIXEL_TYPE_NORMALIZED : 0u), 10, 2),
      m_normalized(normalized) {}

// The flag is read back from the id, so Clone needs only the identifier.
QvBayerRGB10::QvBayerRGB10(const QvPixelTypeID& id)
    : QvPixelType(id, 10, 2), m_normalized(id.HasAny(PIXEL_TYPE_NORMALIZED)) {}

QvBayerRGB10::~QvBayerRGB10() = default;

QvPixelType* QvBayerRGB10::Clone() const { return new (std::nothrow) QvBayerRGB10(GetTypeID()); }
