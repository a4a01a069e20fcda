/*
 * Configures the shared demosaicer for GRBG bytes to 4-byte RGB32 pixels; 8-bit samples need no
 * shift.
 */
#include "QvBayerRGB8ToRGB32.h"

QvBayerRGB8ToRGB32::QvBayerRGB8ToRGB32(const QvPixelTypeID& source)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB32, 1, 4, 2, 2,
                        {bayer::Source::Byte8, bayer::Output::RGB32, bayer::Family::GRBG, FLAG_BAYER_GRBG, 0}) {}

QvBayerRGB8ToRGB32::~QvBayerRGB8ToRGB32() = default;
