/*
 * Describes one-byte Bayer samples, GRBG unless another id is given, which copies then keep.
 */
#include "QvBayerRGB8.h"

QvBayerRGB8::QvBayerRGB8() : QvPixelType(PIXEL_TYPE_BAYER_GRBG8, 8, 1) {}

QvBayerRGB8::QvBayerRGB8(const QvPixelTypeID& id) : QvPixelType(id, 8, 1) {}

QvBayerRGB8::~QvBayerRGB8() = default;

QvPixelType* QvBayerRGB8::Clone() const { return new (std::nothrow) QvBayerRGB8(GetTypeID()); }
