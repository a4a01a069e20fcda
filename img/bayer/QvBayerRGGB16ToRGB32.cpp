#include "QvBayerRGGB16ToRGB32.h"

#include "BayerFrame.h"
#include "BayerReplication.h"
#include "QvBayerInterpolator.h"
#include "QvGateHold.h"
#include "QvResultCode.h"

QvBayerRGGB16ToRGB32::QvBayerRGGB16ToRGB32(const QvPixelTypeID& source, uint32_t shift)
    : QvPixelConverter(source, PIXEL_TYPE_RGB32, 2, 4, 8, 2), m_shift(shift) {}

QvBayerRGGB16ToRGB32::~QvBayerRGGB16ToRGB32() = default;

uint32_t QvBayerRGGB16ToRGB32::Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight,
                                       unsigned char* destination, uint32_t destinationWidth,
                                       uint32_t destinationHeight, uint32_t width, uint32_t height, uint32_t flags,
                                       uint32_t destinationPadding) const {
  QvGateHold hold(GetGate());
  flags = bayer::PrepareFrame(flags, FLAG_BAYER_RGGB, sourceWidth, sourceHeight, destinationHeight, height, m_phasePair,
                              m_offsets, m_lineCount);
  return QvPixelConverter::Convert(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight,
                                   width, height, flags, destinationPadding);
}

uint32_t QvBayerRGGB16ToRGB32::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                       uint32_t pixelCount) const {
  if ((m_state->flags & FLAG_BAYER_INTERPOLATE) != 0) {
    return ConvertInterpolate(sourceLine, destinationLine, pixelCount);
  }
  return ConvertFast(sourceLine, destinationLine, pixelCount);
}

uint32_t QvBayerRGGB16ToRGB32::GetLinesPerConvert() const {
  return (m_state->flags & FLAG_BAYER_INTERPOLATE) != 0 ? 1 : 2;
}

uint32_t QvBayerRGGB16ToRGB32::ConvertFast(const unsigned char* sourceLine, unsigned char* destinationLine,
                                           uint32_t pixelCount) const {
  return bayer::ReplicateLinePair(bayer::Source::Word16, bayer::Output::RGB32, bayer::Family::RGGB, *m_state,
                                  FilterInForce(), m_shift, sourceLine, destinationLine, pixelCount);
}

uint32_t QvBayerRGGB16ToRGB32::ConvertInterpolate(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                  uint32_t pixelCount) const {
  try {
    const QvBayerInterpolator interpolator(m_phasePair, m_offsets, m_lineCount, *m_state, FilterInForce(),
                                           bayer::Source::Word16);
    return interpolator.InterpolateLine(bayer::Output::RGB32, sourceLine, destinationLine, pixelCount, m_shift);
  } catch (...) {
    return QV_RESULT_UNEXPECTED_EXCEPTION;
  }
}
