/*
 * Converts normalized GRBG words to planar RGB24 by replicating line pairs, directly on the base
 * converter.
 */
#include "QvBayerRGB16NormalizedToRGB24Planar.h"

#include "BayerReplication.h"

QvBayerRGB16NormalizedToRGB24Planar::QvBayerRGB16NormalizedToRGB24Planar(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24_PLANAR, 2, 3, 2, 2) {}

QvBayerRGB16NormalizedToRGB24Planar::~QvBayerRGB16NormalizedToRGB24Planar() = default;

// FLAG_BAYER_INTERPOLATE is not consulted: each call replicates a line pair, in the fixed GRBG
// family.
uint32_t QvBayerRGB16NormalizedToRGB24Planar::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                      uint32_t pixelCount) const {
  return bayer::ReplicateLinePair(bayer::Source::Normalized16, bayer::Output::RGB24Planar, bayer::Family::GRBG,
                                  *m_state, FilterInForce(), 0, sourceLine, destinationLine, pixelCount);
}
