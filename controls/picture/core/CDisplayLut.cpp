/*
 * Computes the byte tables that map picture samples to display values. Rebuild fills the main
 * table from the four grey settings and then derives the channel tables from it, so a colour
 * factor needs to redo only its own channel. The false-colour ramps depend on no setting and are
 * made once, in the constructor.
 */
#include "CDisplayLut.h"

#include <cmath>

namespace {

// Below -1 or not a number gives -1, above 1 gives 1.
double ClampUnit(double value) {
  if (!(value >= -1.0)) return -1.0;
  if (value > 1.0) return 1.0;
  return value;
}

// The table index of a scaled sample: 0 below 0, 255 above 255, else the
// value truncated.
int ClampIndex(double value) {
  // Written negated so that NaN, which a stored factor can produce, gives 0 before the cast to
  // int.
  if (!(value >= 0.0)) return 0;
  if (value > 255.0) return 255;
  return static_cast<int>(value);
}

}  // namespace

CDisplayLut::CDisplayLut() {
  Rebuild();
  MakeFalseColours();
}

void CDisplayLut::SetBrightness(double value) {
  m_brightness = ClampUnit(value);
  Rebuild();
}

void CDisplayLut::SetBasicBrightness(double value) {
  m_basicBrightness = ClampUnit(value);
  Rebuild();
}

void CDisplayLut::SetContrast(double value) {
  if (value > 1.0) {
    m_contrast = 1.0;
  } else if (value >= -1.0) {
    m_contrast = value;
  }
  Rebuild();
}

void CDisplayLut::SetContrastBase(uint8_t value) {
  m_contrastBase = value == 0 ? 1 : value > 254 ? 254 : value;
  Rebuild();
}

void CDisplayLut::SetRedFactor(double factor) {
  m_redFactor = factor;
  RebuildRed();
}

void CDisplayLut::SetGreenFactor(double factor) {
  m_greenFactor = factor;
  RebuildGreen();
}

void CDisplayLut::SetBlueFactor(double factor) {
  m_blueFactor = factor;
  RebuildBlue();
}

void CDisplayLut::Rebuild() {
  const double base = m_contrastBase;
  for (int i = 0; i < 256; ++i) {
    const double d = i + m_basicBrightness * 255.0 - base;
    const double s = d >= 0.0 ? 1.0 : -1.0;
    // Cutting the power before the sign returns keeps both sides of the base symmetric. With base
    // 128, contrast 1 and no brightness, i = 138 gives 128 + 100 = 228 and i = 118 gives 28.
    const double p = std::trunc(std::pow(std::fabs(d), m_contrast + 1.0));
    const double v = s * p + base + m_brightness * 255.0;
    m_main[i] = v > 255.0 ? 255 : v < 0.0 ? 0 : static_cast<uint8_t>(v);
  }
  RebuildChannels();
}

void CDisplayLut::RebuildChannels() {
  RebuildRed();
  RebuildGreen();
  RebuildBlue();
}

void CDisplayLut::RebuildRed() {
  for (int i = 0; i < 256; ++i) m_red[i] = m_main[ClampIndex(i * m_redFactor)];
}

void CDisplayLut::RebuildGreen() {
  // The half turns the sum of two samples into their mean: j = 301 at factor 1 reads main entry
  // 150.
  for (int j = 0; j < 511; ++j) m_green[j] = m_main[ClampIndex(j * m_greenFactor * 0.5)];
}

void CDisplayLut::RebuildBlue() {
  for (int i = 0; i < 256; ++i) m_blue[i] = m_main[ClampIndex(i * m_blueFactor)];
}

void CDisplayLut::MakeFalseColours() {
  auto colour = [](uint32_t blue, uint32_t green, uint32_t red) { return (blue << 16) | (green << 8) | red; };
  for (uint32_t k = 0; k < 128; ++k) {
    m_ramp[k] = colour(2 * k, 0, 0);
    m_ramp[128 + k] = colour(255, 2 * k, 0);
    m_ramp[256 + k] = colour(255 - 2 * k, 255, 0);
    m_ramp[384 + k] = colour(0, 255, 2 * k);
    m_ramp[512 + k] = colour(0, 255 - 2 * k, 255);
    m_ramp[640 + k] = colour(2 * k, 2 * k, 255);
  }
  // One entry shorter than the ramp, so the last colour is left out.
  for (int i = 0; i < kBitmapRampSize; ++i) {
    const uint32_t c = m_ramp[i];
    m_bitmapRamp[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }
}
