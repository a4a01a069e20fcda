/*
 * Configures the shared demosaicer for 16-bit words and RGB32 output, passing on the caller's
 * shift unchanged.
 */
#include "QvBayerRGGB16ToRGB32.h"

QvBayerRGGB16ToRGB32::QvBayerRGGB16ToRGB32(const QvPixelTypeID& source, uint32_t shift)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB32, 2, 4, 8, 2,
                        {bayer::Source::Word16, bayer::Output::RGB32, bayer::Family::RGGB, FLAG_BAYER_RGGB, shift}) {}

QvBayerRGGB16ToRGB32::~QvBayerRGGB16ToRGB32() = default;
