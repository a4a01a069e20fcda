/*
 * Configures the shared demosaicer for 8-bit samples and RGB24 output, with a zero shift.
 */
#include "QvBayerRGGB8ToRGB24.h"

QvBayerRGGB8ToRGB24::QvBayerRGGB8ToRGB24(const QvPixelTypeID& source)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB24, 1, 3, 2, 2,
                        {bayer::Source::Byte8, bayer::Output::RGB24, bayer::Family::RGGB, FLAG_BAYER_RGGB, 0}) {}

QvBayerRGGB8ToRGB24::~QvBayerRGGB8ToRGB24() = default;
