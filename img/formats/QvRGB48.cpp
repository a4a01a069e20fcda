/*
 * Describes RGB pixels of three 16-bit words, 6 bytes in all, by default.
 */
#include "QvRGB48.h"

QvRGB48::QvRGB48(bool normalized)
    : QvPixelType(PIXEL_TYPE_RGB48 | (normalized ? PIXEL_TYPE_NORMALIZED : 0u), 48, 6), m_normalized(normalized) {}

// The flag is not derived from the id, so the caller must keep the two in agreement.
QvRGB48::QvRGB48(const QvPixelTypeID& id, unsigned short bits, unsigned short bytes, bool normalized)
    : QvPixelType(id, bits, bytes), m_normalized(normalized) {}

QvRGB48::~QvRGB48() = default;

QvPixelType* QvRGB48::Clone() const {
  return new (std::nothrow) QvRGB48(GetTypeID(), GetPixelBitSize(), GetPixelByteSize(), m_normalized);
}
