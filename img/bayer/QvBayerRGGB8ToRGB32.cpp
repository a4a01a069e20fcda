/*
 * Configures the shared demosaicer for 8-bit samples and RGB32 output, with a zero shift.
 */
#include "QvBayerRGGB8ToRGB32.h"

QvBayerRGGB8ToRGB32::QvBayerRGGB8ToRGB32(const QvPixelTypeID& source)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB32, 1, 4, 2, 2,
                        {bayer::Source::Byte8, bayer::Output::RGB32, bayer::Family::RGGB, FLAG_BAYER_RGGB, 0}) {}

QvBayerRGGB8ToRGB32::~QvBayerRGGB8ToRGB32() = default;
