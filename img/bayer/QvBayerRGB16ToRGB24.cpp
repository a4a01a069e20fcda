/*
 * Configures the shared demosaicer for GRBG words to 3-byte RGB24, passing the caller's shift into
 * the layout.
 */
#include "QvBayerRGB16ToRGB24.h"

QvBayerRGB16ToRGB24::QvBayerRGB16ToRGB24(const QvPixelTypeID& source, uint32_t shift)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB24, 2, 3, 2, 2,
                        {bayer::Source::Word16, bayer::Output::RGB24, bayer::Family::GRBG, FLAG_BAYER_GRBG, shift}) {}

QvBayerRGB16ToRGB24::~QvBayerRGB16ToRGB24() = default;
