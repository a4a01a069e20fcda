/*
 * Describes four-byte RGB by default, or a related format with its own id and sizes.
 */
#include "QvRGB32.h"

QvRGB32::QvRGB32() : QvPixelType(PIXEL_TYPE_RGB32, 32, 4) {}

QvRGB32::QvRGB32(const QvPixelTypeID& id, unsigned short bits, unsigned short bytes) : QvPixelType(id, bits, bytes) {}

QvRGB32::~QvRGB32() = default;

// Passing the sizes keeps non-default ones in the copy.
QvPixelType* QvRGB32::Clone() const {
  return new (std::nothrow) QvRGB32(GetTypeID(), GetPixelBitSize(), GetPixelByteSize());
}
