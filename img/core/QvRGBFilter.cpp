/*
 * Fills and edits the look-up tables of a colour filter. Every change, whether of one entry or
 * through gains, ends in SetValue, which checks the range and updates the 16-bit table, the 8-bit
 * table and the count of changed 8-bit entries together. That count is what lets a converter skip
 * the look-ups, so a write around SetValue would make it wrong.
 */
#include "QvRGBFilter.h"

#include <algorithm>

#include "QvResultCode.h"

// Each member is computed from the one declared before it, so the declaration order matters. A bit
// size of 12 gives 4096 entries and the mask 0xFFF; the mask works because the count is a power of
// two.
QvRGBFilter::QvRGBFilter(uint32_t bitSize)
    : m_bitSize(std::clamp<uint32_t>(bitSize, 8, 16)),
      m_entryCount(1u << m_bitSize),
      m_mask(m_entryCount - 1),
      m_red16(m_entryCount),
      m_green16(m_entryCount),
      m_blue16(m_entryCount) {
  for (uint32_t i = 0; i < m_entryCount; ++i) {
    const auto v = static_cast<unsigned short>(i);
    m_red16[i] = m_green16[i] = m_blue16[i] = v;
  }
  for (uint32_t i = 0; i < 256; ++i) {
    const auto v = static_cast<unsigned char>(i);
    m_red8[i] = m_green8[i] = m_blue8[i] = v;
  }
}

QvRGBFilter::~QvRGBFilter() = default;

uint32_t QvRGBFilter::GetBitSize() const { return m_bitSize; }

uint32_t QvRGBFilter::GetEntryCount() const { return m_entryCount; }

uint32_t QvRGBFilter::SetMultipliers(double redGain, double greenGain, double blueGain, unsigned short redOffset,
                                     unsigned short greenOffset, unsigned short blueOffset) {
  // Written as a negated comparison because a NaN fails every comparison and is rejected this way
  // too.
  if (!(redGain >= 0.0) || !(greenGain >= 0.0) || !(blueGain >= 0.0)) {
    return QV_RESULT_INVALID_ARGUMENT;
  }
  const uint32_t count = GetEntryCount();
  const auto entry = [count](uint32_t i, double gain, unsigned short offset) {
    double v = static_cast<double>(i) * gain + static_cast<double>(offset);
    // Limits the value before the integer cast, which is undefined for a double out of range. With
    // 256 entries, gain 1.5 and offset 10, input 100 gives 160, while input 200 gives 310 and
    // becomes 255.
    if (!(v < static_cast<double>(count))) {
      v = static_cast<double>(count - 1);
    }
    return static_cast<unsigned short>(static_cast<uint32_t>(v));
  };
  for (uint32_t i = 0; i < count; ++i) {
    SetRedValue(i, entry(i, redGain, redOffset));
    SetGreenValue(i, entry(i, greenGain, greenOffset));
    SetBlueValue(i, entry(i, blueGain, blueOffset));
  }
  return QV_RESULT_OK;
}

uint32_t QvRGBFilter::SetMultipliers(double redGain, double greenGain, double blueGain) {
  return SetMultipliers(redGain, greenGain, blueGain, 0, 0, 0);
}

uint32_t QvRGBFilter::SetRedValue(uint32_t input, unsigned short value) {
  return SetValue(m_red16, m_red8, input, value);
}

uint32_t QvRGBFilter::SetGreenValue(uint32_t input, unsigned short value) {
  return SetValue(m_green16, m_green8, input, value);
}

uint32_t QvRGBFilter::SetBlueValue(uint32_t input, unsigned short value) {
  return SetValue(m_blue16, m_blue8, input, value);
}

uint32_t QvRGBFilter::SetValue(std::vector<unsigned short>& table16, std::array<unsigned char, 256>& table8,
                               uint32_t input, unsigned short value) {
  const uint32_t count = GetEntryCount();
  if (input >= count || value >= count) {
    return QV_RESULT_INVALID_ARGUMENT;
  }
  table16[input] = value;
  if (input < 256) {
    const auto capped = static_cast<unsigned char>(std::min<unsigned>(value, 255));
    // Takes out the old entry's share before adding the new one's. Changing entry 10 to 20 adds
    // one; setting it back to 10 removes it.
    m_changed8 -= table8[input] != input ? 1 : 0;
    m_changed8 += capped != input ? 1 : 0;
    table8[input] = capped;
  }
  return QV_RESULT_OK;
}
