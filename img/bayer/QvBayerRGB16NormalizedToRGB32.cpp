/*
 * Configures the shared demosaicer for normalized GRBG words to 4-byte RGB32 pixels, with shift 0
 * as it is unused.
 */
#include "QvBayerRGB16NormalizedToRGB32.h"

QvBayerRGB16NormalizedToRGB32::QvBayerRGB16NormalizedToRGB32(const QvPixelTypeID& source)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB32, 2, 4, 8, 2,
                        {bayer::Source::Normalized16, bayer::Output::RGB32, bayer::Family::GRBG, FLAG_BAYER_GRBG, 0}) {}

QvBayerRGB16NormalizedToRGB32::~QvBayerRGB16NormalizedToRGB32() = default;
