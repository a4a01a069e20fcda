/*
 * Configures the shared demosaicer for 16-bit samples read by high byte and RGB24 output, with a
 * zero shift.
 */
#include "QvBayerRGGB16NormalizedToRGB24.h"

QvBayerRGGB16NormalizedToRGB24::QvBayerRGGB16NormalizedToRGB24(const QvPixelTypeID& source)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB24, 2, 3, 2, 2,
                        {bayer::Source::Normalized16, bayer::Output::RGB24, bayer::Family::RGGB, FLAG_BAYER_RGGB, 0}) {}

QvBayerRGGB16NormalizedToRGB24::~QvBayerRGGB16NormalizedToRGB24() = default;
