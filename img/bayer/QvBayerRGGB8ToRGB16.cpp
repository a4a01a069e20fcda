/*
 * Configures the shared demosaicer for 8-bit samples and RGB16 output, with a zero shift.
 */
#include "QvBayerRGGB8ToRGB16.h"

QvBayerRGGB8ToRGB16::QvBayerRGGB8ToRGB16(const QvPixelTypeID& source)
    : QvBayerDemosaicer(source, PIXEL_TYPE_RGB16, 1, 2, 2, 2,
                        {bayer::Source::Byte8, bayer::Output::RGB16, bayer::Family::RGGB, FLAG_BAYER_RGGB, 0}) {}

QvBayerRGGB8ToRGB16::~QvBayerRGGB8ToRGB16() = default;
