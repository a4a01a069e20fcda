/*
 * Describes three-byte RGB by default, or a related format with its own id and sizes.
 */
#include "QvRGB24.h"

QvRGB24::QvRGB24() : QvPixelType(PIXEL_TYPE_RGB24, 24, 3) {}

QvRGB24::QvRGB24(const QvPixelTypeID& id, unsigned short bits, unsigned short bytes) : QvPixelType(id, bits, bytes) {}

QvRGB24::~QvRGB24() = default;

// Passing the sizes keeps non-default ones in the copy.
QvPixelType* QvRGB24::Clone() const {
  return new (std::nothrow) QvRGB24(GetTypeID(), GetPixelBitSize(), GetPixelByteSize());
}
