/*
 * Configures the shared demosaicer for normalized words to RGB16, with RGGB as both replication
 * family and default pattern.
 */
#include "QvBayerRGGB16NormalizedToRGB16.h"

QvBayerRGGB16NormalizedToRGB16::QvBayerRGGB16NormalizedToRGB16(const QvPixelTypeID& source)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB16, 2, 2, 8, 2,
                        {bayer::Source::Normalized16, bayer::Output::RGB16, bayer::Family::RGGB, FLAG_BAYER_RGGB, 0}) {}

QvBayerRGGB16NormalizedToRGB16::~QvBayerRGGB16NormalizedToRGB16() = default;
