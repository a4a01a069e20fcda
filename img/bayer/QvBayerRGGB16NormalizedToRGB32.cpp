/*
 * Configures the shared demosaicer for 16-bit samples read by high byte and RGB32 output, with a
 * zero shift.
 */
#include "QvBayerRGGB16NormalizedToRGB32.h"

QvBayerRGGB16NormalizedToRGB32::QvBayerRGGB16NormalizedToRGB32(const QvPixelTypeID& source)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB32, 2, 4, 8, 2,
                        {bayer::Source::Normalized16, bayer::Output::RGB32, bayer::Family::RGGB, FLAG_BAYER_RGGB, 0}) {}

QvBayerRGGB16NormalizedToRGB32::~QvBayerRGGB16NormalizedToRGB32() = default;
