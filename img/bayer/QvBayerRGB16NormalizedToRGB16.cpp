/*
 * Configures the shared demosaicer for normalized GRBG words to 2-byte RGB16 pixels; shift 0, as
 * normalized samples need none.
 */
#include "QvBayerRGB16NormalizedToRGB16.h"

QvBayerRGB16NormalizedToRGB16::QvBayerRGB16NormalizedToRGB16(const QvPixelTypeID& source)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB16, 2, 2, 8, 2,
                        {bayer::Source::Normalized16, bayer::Output::RGB16, bayer::Family::GRBG, FLAG_BAYER_GRBG, 0}) {}

QvBayerRGB16NormalizedToRGB16::~QvBayerRGB16NormalizedToRGB16() = default;
