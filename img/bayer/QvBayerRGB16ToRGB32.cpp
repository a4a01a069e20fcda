/*
 * Configures the shared demosaicer for GRBG words to 4-byte RGB32, passing the caller's shift into
 * the layout.
 */
#include "QvBayerRGB16ToRGB32.h"

QvBayerRGB16ToRGB32::QvBayerRGB16ToRGB32(const QvPixelTypeID& source, uint32_t shift)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB32, 2, 4, 8, 2,
                        {bayer::Source::Word16, bayer::Output::RGB32, bayer::Family::GRBG, FLAG_BAYER_GRBG, shift}) {}

QvBayerRGB16ToRGB32::~QvBayerRGB16ToRGB32() = default;
