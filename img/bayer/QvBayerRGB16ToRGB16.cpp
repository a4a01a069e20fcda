/*
 * Configures the shared demosaicer for GRBG words to RGB16; the caller's shift must match the
 * sample depth.
 */
#include "QvBayerRGB16ToRGB16.h"

QvBayerRGB16ToRGB16::QvBayerRGB16ToRGB16(const QvPixelTypeID& source, uint32_t shift)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB16, 2, 2, 8, 2,
                        {bayer::Source::Word16, bayer::Output::RGB16, bayer::Family::GRBG, FLAG_BAYER_GRBG, shift}) {}

QvBayerRGB16ToRGB16::~QvBayerRGB16ToRGB16() = default;
