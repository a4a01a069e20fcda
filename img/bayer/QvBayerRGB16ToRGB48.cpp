/*
 * Configures the shared demosaicer for GRBG words to RGB48; normalized changes only the
 * destination identifier, and the samples are not shifted.
 */
#include "QvBayerRGB16ToRGB48.h"

QvBayerRGB16ToRGB48::QvBayerRGB16ToRGB48(const QvPixelTypeID& source, bool normalized)
    : QvBayerDemosaicer(source, normalized ? QvPixelTypeID(PIXEL_TYPE_RGB48 | PIXEL_TYPE_NORMALIZED) : PIXEL_TYPE_RGB48,
                        2, 6, 8, 2,
                        {bayer::Source::Word16, bayer::Output::RGB48, bayer::Family::GRBG, FLAG_BAYER_GRBG, 0}) {}

QvBayerRGB16ToRGB48::~QvBayerRGB16ToRGB48() = default;
