/*
 * Configures the shared demosaicer for 16-bit words and RGB16 output, passing on the caller's
 * shift unchanged.
 */
#include "QvBayerRGGB16ToRGB16.h"

QvBayerRGGB16ToRGB16::QvBayerRGGB16ToRGB16(const QvPixelTypeID& source, uint32_t shift)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB16, 2, 2, 8, 2,
                        {bayer::Source::Word16, bayer::Output::RGB16, bayer::Family::RGGB, FLAG_BAYER_RGGB, shift}) {}

QvBayerRGGB16ToRGB16::~QvBayerRGGB16ToRGB16() = default;
