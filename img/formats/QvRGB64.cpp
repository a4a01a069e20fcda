/*
 * Describes RGB pixels of four 16-bit words, 8 bytes in all, by default.
 */
#include "QvRGB64.h"

QvRGB64::QvRGB64(bool normalized)
    : QvPixelType(PIXEL_TYPE_RGB64 | (normalized ? PIXEL_TYPE_NORMALIZED : 0u), 64, 8), m_normalized(normalized) {}

// The flag is not derived from the id, so the caller must keep the two in agreement.
QvRGB64::QvRGB64(const QvPixelTypeID& id, unsigned short bits, unsigned short bytes, bool normalized)
    : QvPixelType(id, bits, bytes), m_normalized(normalized) {}

QvRGB64::~QvRGB64() = default;

QvPixelType* QvRGB64::Clone() const {
  return new (std::nothrow) QvRGB64(GetTypeID(), GetPixelBitSize(), GetPixelByteSize(), m_normalized);
}
