/*
 * Configures the shared demosaicer for 16-bit words and RGB24 output, passing on the caller's
 * shift unchanged.
 */
#include "QvBayerRGGB16ToRGB24.h"

QvBayerRGGB16ToRGB24::QvBayerRGGB16ToRGB24(const QvPixelTypeID& source, uint32_t shift)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB24, 2, 3, 2, 2,
                        {bayer::Source::Word16, bayer::Output::RGB24, bayer::Family::RGGB, FLAG_BAYER_RGGB, shift}) {}

QvBayerRGGB16ToRGB24::~QvBayerRGGB16ToRGB24() = default;
