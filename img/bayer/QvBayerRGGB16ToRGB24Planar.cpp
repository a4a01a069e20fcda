/*
 * Turns line pairs of 16-bit words into three byte planes by handing each call to the shared
 * replication routine.
 */
#include "QvBayerRGGB16ToRGB24Planar.h"

#include "BayerReplication.h"

QvBayerRGGB16ToRGB24Planar::QvBayerRGGB16ToRGB24Planar(const QvPixelTypeID& source, uint32_t shift)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24_PLANAR, 2, 3, 2, 2), m_shift(shift) {}

QvBayerRGGB16ToRGB24Planar::~QvBayerRGGB16ToRGB24Planar() = default;

uint32_t QvBayerRGGB16ToRGB24Planar::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                             uint32_t pixelCount) const {
  // The shift stored at construction goes with each call; the base's m_state is dereferenced here,
  // so it must be set.
  return bayer::ReplicateLinePair(bayer::Source::Word16, bayer::Output::RGB24Planar, bayer::Family::RGGB, *m_state,
                                  FilterInForce(), m_shift, sourceLine, destinationLine, pixelCount);
}
