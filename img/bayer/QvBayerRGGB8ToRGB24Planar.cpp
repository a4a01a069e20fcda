/*
 * Turns line pairs of 8-bit samples into three byte planes by handing each call to the shared
 * replication routine.
 */
#include "QvBayerRGGB8ToRGB24Planar.h"

#include "BayerReplication.h"

QvBayerRGGB8ToRGB24Planar::QvBayerRGGB8ToRGB24Planar(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB24_PLANAR, 1, 3, 2, 2) {}

QvBayerRGGB8ToRGB24Planar::~QvBayerRGGB8ToRGB24Planar() = default;

uint32_t QvBayerRGGB8ToRGB24Planar::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                            uint32_t pixelCount) const {
  // Byte samples need no shift, hence the literal 0; the routine's result is returned unchanged.
  return bayer::ReplicateLinePair(bayer::Source::Byte8, bayer::Output::RGB24Planar, bayer::Family::RGGB, *m_state,
                                  FilterInForce(), 0, sourceLine, destinationLine, pixelCount);
}
