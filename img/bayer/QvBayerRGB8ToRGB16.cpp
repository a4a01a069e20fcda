/*
 * Configures the shared demosaicer for GRBG bytes to 2-byte RGB16 pixels; 8-bit samples need no
 * shift.
 */
#include "QvBayerRGB8ToRGB16.h"

QvBayerRGB8ToRGB16::QvBayerRGB8ToRGB16(const QvPixelTypeID& source)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB16, 1, 2, 2, 2,
                        {bayer::Source::Byte8, bayer::Output::RGB16, bayer::Family::GRBG, FLAG_BAYER_GRBG, 0}) {}

QvBayerRGB8ToRGB16::~QvBayerRGB8ToRGB16() = default;
