/*
 * Configures the shared demosaicer for normalized GRBG words to 3-byte RGB24 pixels, with shift 0
 * as it is unused.
 */
#include "QvBayerRGB16NormalizedToRGB24.h"

QvBayerRGB16NormalizedToRGB24::QvBayerRGB16NormalizedToRGB24(const QvPixelTypeID& source)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB24, 2, 3, 2, 2,
                        {bayer::Source::Normalized16, bayer::Output::RGB24, bayer::Family::GRBG, FLAG_BAYER_GRBG, 0}) {}

QvBayerRGB16NormalizedToRGB24::~QvBayerRGB16NormalizedToRGB24() = default;
