#include "QvBayerRGGB16NormalizedToRGB16.h"

#include "BayerFrame.h"
#include "BayerReplication.h"
#include "QvBayerInterpolator.h"
#include "QvGateHold.h"
#include "QvResultCode.h"

QvBayerRGGB16NormalizedToRGB16::QvBayerRGGB16NormalizedToRGB16(const QvPixelTypeID& source)
    : QvPixelConverter(source, PIXEL_TYPE_RGB16, 2, 2, 8, 2) {}

QvBayerRGGB16NormalizedToRGB16::~QvBayerRGGB16NormalizedToRGB16() = default;

uint32_t QvBayerRGGB16NormalizedToRGB16::Convert(const unsigned char* source, uint32_t sourceWidth,
                                                 uint32_t sourceHeight, unsigned char* destination,
                                                 uint32_t destinationWidth, uint32_t destinationHeight, uint32_t width,
                                                 uint32_t height, uint32_t flags, uint32_t destinationPadding) const {
  QvGateHold hold(GetGate());
  flags = bayer::PrepareFrame(flags, FLAG_BAYER_RGGB, sourceWidth, sourceHeight, destinationHeight, height, m_phasePair,
                              m_offsets, m_lineCount);
  return QvPixelConverter::Convert(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight,
                                   width, height, flags, destinationPadding);
}

uint32_t QvBayerRGGB16NormalizedToRGB16::Convert(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                 uint32_t pixelCount) const {
  if ((m_state->flags & FLAG_BAYER_INTERPOLATE) != 0) {
    return ConvertInterpolate(sourceLine, destinationLine, pixelCount);
  }
  return ConvertFast(sourceLine, destinationLine, pixelCount);
}

uint32_t QvBayerRGGB16NormalizedToRGB16::GetLinesPerConvert() const {
  return (m_state->flags & FLAG_BAYER_INTERPOLATE) != 0 ? 1 : 2;
}

uint32_t QvBayerRGGB16NormalizedToRGB16::ConvertFast(const unsigned char* sourceLine, unsigned char* destinationLine,
                                                     uint32_t pixelCount) const {
  return bayer::ReplicateLinePair(bayer::Source::Normalized16, bayer::Output::RGB16, bayer::Family::RGGB, *m_state,
                                  FilterInForce(), 0, sourceLine, destinationLine, pixelCount);
}

uint32_t QvBayerRGGB16NormalizedToRGB16::ConvertInterpolate(const unsigned char* sourceLine,
                                                            unsigned char* destinationLine, uint32_t pixelCount) const {
  try {
    const QvBayerInterpolator interpolator(m_phasePair, m_offsets, m_lineCount, *m_state, FilterInForce(),
                                           bayer::Source::Normalized16);
    return interpolator.InterpolateLine(bayer::Output::RGB16, sourceLine, destinationLine, pixelCount, 0);
  } catch (...) {
    return QV_RESULT_UNEXPECTED_EXCEPTION;
  }
}
