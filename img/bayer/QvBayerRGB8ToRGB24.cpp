/*
 * Configures the shared demosaicer for GRBG bytes to 3-byte RGB24 pixels; 8-bit samples need no
 * shift.
 */
#include "QvBayerRGB8ToRGB24.h"

QvBayerRGB8ToRGB24::QvBayerRGB8ToRGB24(const QvPixelTypeID& source)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB24, 1, 3, 2, 2,
                        {bayer::Source::Byte8, bayer::Output::RGB24, bayer::Family::GRBG, FLAG_BAYER_GRBG, 0}) {}

QvBayerRGB8ToRGB24::~QvBayerRGB8ToRGB24() = default;
