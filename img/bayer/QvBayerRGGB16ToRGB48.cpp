/*
 * Configures the shared demosaicer for 16-bit words and RGB48 output; the shift is zero whether or
 * not the destination is normalized.
 */
#include "QvBayerRGGB16ToRGB48.h"

QvBayerRGGB16ToRGB48::QvBayerRGGB16ToRGB48(const QvPixelTypeID& source, bool normalized)
    : QvBayerDemosaicer(source, normalized ? QvPixelTypeID(PIXEL_TYPE_RGB48 | PIXEL_TYPE_NORMALIZED) : PIXEL_TYPE_RGB48,
                        2, 6, 8, 2,
                        {bayer::Source::Word16, bayer::Output::RGB48, bayer::Family::RGGB, FLAG_BAYER_RGGB, 0}) {}

QvBayerRGGB16ToRGB48::~QvBayerRGGB16ToRGB48() = default;
