#pragma once

#include <array>
#include <cstdint>

// The display lookup table of one image store: the main 256-entry table made
// from brightness, basic brightness, contrast and the contrast base, the
// three channel tables of the Linear Bayer conversion (the main table behind
// the colour factors; green indexed by the sum of two samples), and the two
// false-colour ramps of the two-channel histogram. Every setter rebuilds
// what depends on it before it returns. No lock: the store's owner locks.
class CDisplayLut {
 public:
  static constexpr int kRampSize = 768;
  static constexpr int kBitmapRampSize = 767;

  CDisplayLut();

  // Below -1 (or not a number) -1, above 1 1; rebuilds.
  void SetBrightness(double value);
  void SetBasicBrightness(double value);
  // Above 1 gives 1; below -1 (or not a number) keeps the contrast; rebuilds.
  void SetContrast(double value);
  // 0 gives 1, above 254 gives 254; rebuilds.
  void SetContrastBase(uint8_t value);
  // Each stores its factor and rebuilds that channel's table only.
  void SetRedFactor(double factor);
  void SetGreenFactor(double factor);
  void SetBlueFactor(double factor);

  double Brightness() const { return m_brightness; }
  double BasicBrightness() const { return m_basicBrightness; }
  double Contrast() const { return m_contrast; }
  uint8_t ContrastBase() const { return m_contrastBase; }
  double RedFactor() const { return m_redFactor; }
  double GreenFactor() const { return m_greenFactor; }
  double BlueFactor() const { return m_blueFactor; }

  // The four settings at their initial values (compared exactly): the main
  // table is the identity.
  bool Neutral() const {
    return m_brightness == 0.0 && m_basicBrightness == 0.0 && m_contrast == 0.0 && m_contrastBase == 128;
  }

  // The main table, then the three channel tables.
  void Rebuild();
  void RebuildChannels();

  const std::array<uint8_t, 256>& Main() const { return m_main; }
  const std::array<uint8_t, 256>& Red() const { return m_red; }
  const std::array<uint8_t, 511>& Green() const { return m_green; }
  const std::array<uint8_t, 256>& Blue() const { return m_blue; }
  // 0x00BBGGRR colours: black, blue, cyan, green, yellow, red, near white.
  const std::array<uint32_t, kRampSize>& FalseColours() const { return m_ramp; }
  // The same with red and blue exchanged (the byte order of bitmap pixels).
  const std::array<uint32_t, kBitmapRampSize>& BitmapFalseColours() const { return m_bitmapRamp; }

 private:
  void RebuildRed();
  void RebuildGreen();
  void RebuildBlue();
  void MakeFalseColours();

  std::array<uint8_t, 256> m_red{};
  std::array<uint8_t, 511> m_green{};
  std::array<uint8_t, 256> m_blue{};
  std::array<uint8_t, 256> m_main{};
  std::array<uint32_t, kRampSize> m_ramp{};
  std::array<uint32_t, kBitmapRampSize> m_bitmapRamp{};
  double m_brightness = 0.0;
  double m_basicBrightness = 0.0;
  double m_contrast = 0.0;
  uint8_t m_contrastBase = 128;
  double m_redFactor = 1.0;
  double m_greenFactor = 1.0;
  double m_blueFactor = 1.0;
};
