#include "QvBayerRGB8ToRGB32.h"

#include "BayerFrame.h"
#include "BayerReplication.h"
#include "QvBayerInterpolator.h"
#include "QvGateHold.h"
#include "QvResultCode.h"

QvBayerRGB8ToRGB32::QvBayerRGB8ToRGB32(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB32, 1, 4, 2, 2) {}

QvBayerRGB8ToRGB32::~QvBayerRGB8ToRGB32() = default;

uint32_t QvBayerRGB8ToRGB32::Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight,
                                     unsigned char* destination, uint32_t destinationWidth, uint32_t destinationHeight,
                                     uint32_t width, uint32_t height, uint32_t flags,
                                     uint32_t destinationPadding) const {
  QvGateHold hold(GetGate());
  flags = bayer::PrepareFrame(flags, FLAG_BAYER_GRBG, sourceWidth, sourceHeight, destinationHeight, height, m_phasePair,
                              m_offsets, m_lineCount);
  return QvPixelConverter::Convert(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight,
                                   width, height, flags, destinationPadding);
}

uint32_t QvBayerRGB8ToRGB32::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                     uint32_t pixelCount) const {
  if ((m_state->flags & FLAG_BAYER_INTERPOLATE) != 0) {
    return ConvertInterpolate(sourceLine, destinationLine, pixelCount);
  }
  return ConvertFast(sourceLine, destinationLine, pixelCount);
}

uint32_t QvBayerRGB8ToRGB32::GetLinesPerConvert() const {
  return (m_state->flags & FLAG_BAYER_INTERPOLATE) != 0 ? 1 : 2;
}

uint32_t QvBayerRGB8ToRGB32::ConvertFast(const unsigned char* sourceLine, unsigned char* destinationLine,
                                         uint32_t pixelCount) const {
  return bayer::ReplicateLinePair(bayer::Source::Byte8, bayer::Output::RGB32, bayer::Family::GRBG, *m_state,
                                  FilterInForce(), 0, sourceLine, destinationLine, pixelCount);
}

uint32_t QvBayerRGB8ToRGB32::ConvertInterpolate(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                uint32_t pixelCount) const {
  try {
    const QvBayerInterpolator interpolator(m_phasePair, m_offsets, m_lineCount, *m_state, FilterInForce(),
                                           bayer::Source::Byte8);
    return interpolator.InterpolateLine(bayer::Output::RGB32, sourceLine, destinationLine, pixelCount, 0);
  } catch (...) {
    return QV_RESULT_UNEXPECTED_EXCEPTION;
  }
}
