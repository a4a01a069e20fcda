/*
 * Drives a Bayer frame conversion from the layout a concrete class supplies. The frame conversion
 * takes the gate, has the phase pair, neighbour offsets and line count filled in, and passes on to
 * the base class; the line conversion then picks replication or interpolation from the flags in
 * the shared state. Interpolation reads those prepared members, so a frame call must come before
 * any interpolated line.
 */
#include "QvBayerDemosaicer.h"

#include "BayerFrame.h"
#include "BayerReplication.h"
#include "QvBayerInterpolator.h"
#include "QvGateHold.h"
#include "QvResultCode.h"

QvBayerDemosaicer::QvBayerDemosaicer(const QvPixelTypeID& source, const QvPixelTypeID& destination,
                                     uint32_t sourceBytes, uint32_t destinationBytes, uint32_t pipeliningSize,
                                     uint32_t linesPerConvert, const Layout& layout)
    : QvPixelConverter(source, destination, sourceBytes, destinationBytes, pipeliningSize, linesPerConvert),
      m_layout(layout) {}

QvBayerDemosaicer::~QvBayerDemosaicer() = default;

uint32_t QvBayerDemosaicer::Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight,
                                    unsigned char* destination, uint32_t destinationWidth, uint32_t destinationHeight,
                                    uint32_t width, uint32_t height, uint32_t flags,
                                    uint32_t destinationPadding) const {
  // Held until the return, so the gate covers both the filling of the mutable members and the base
  // conversion that uses them.
  QvGateHold hold(GetGate());
  // The returned flags replace the caller's, so the base conversion runs with the pattern the
  // phases were prepared for.
  flags = bayer::PrepareFrame(flags, m_layout.defaultPattern, sourceWidth, sourceHeight, destinationHeight, height,
                              m_phasePair, m_offsets, m_lineCount);
  return QvPixelConverter::Convert(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight,
                                   width, height, flags, destinationPadding);
}

uint32_t QvBayerDemosaicer::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                    uint32_t pixelCount) const {
  if ((m_state->flags & FLAG_BAYER_INTERPOLATE) != 0) {
    return ConvertInterpolate(sourceLine, destinationLine, pixelCount);
  }
  return ConvertFast(sourceLine, destinationLine, pixelCount);
}

// Replication fills two lines from one cell row; interpolation makes one, since each line has its
// own neighbours.
uint32_t QvBayerDemosaicer::GetLinesPerConvert() const {
  return (m_state->flags & FLAG_BAYER_INTERPOLATE) != 0 ? 1 : 2;
}

uint32_t QvBayerDemosaicer::ConvertFast(const unsigned char* sourceLine, unsigned char* destinationLine,
                                        uint32_t pixelCount) const {
  return bayer::ReplicateLinePair(m_layout.source, m_layout.output, m_layout.family, *m_state, FilterInForce(),
                                  m_layout.shift, sourceLine, destinationLine, pixelCount);
}

uint32_t QvBayerDemosaicer::ConvertInterpolate(const unsigned char* sourceLine, unsigned char* destinationLine,
                                               uint32_t pixelCount) const {
  // An exception becomes a result code here and does not reach the caller's line loop.
  try {
    const QvBayerInterpolator interpolator(m_phasePair, m_offsets, m_lineCount, *m_state, FilterInForce(),
                                           m_layout.source);
    return interpolator.InterpolateLine(m_layout.output, sourceLine, destinationLine, pixelCount, m_layout.shift);
  } catch (...) {
    return QV_RESULT_UNEXPECTED_EXCEPTION;
  }
}
