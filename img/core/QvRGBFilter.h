#pragma once

// Colour correction handed to a conversion: one look-up table per colour
// channel from input sample value to output value. Each channel has a table of
// 2^bit size 16-bit entries and a table of 256 8-bit entries (the 16-bit entry
// for the inputs 0 to 255, capped at 255) that converters with 8-bit input read.
// Every 16-bit entry stays below the entry count. A filter has no lock: the
// caller keeps it unchanged while a conversion reads it.

#include <array>
#include <cstdint>
#include <vector>

#include "QvExport.h"

class QV_EXPORT QvRGBFilter {
 public:
  // The bit size is brought into the range 8 to 16. The tables start as the
  // identity.
  explicit QvRGBFilter(uint32_t bitSize);
  virtual ~QvRGBFilter();
  // A copy has tables of its own.
  QvRGBFilter(const QvRGBFilter&) = default;
  QvRGBFilter& operator=(const QvRGBFilter&) = default;

  virtual uint32_t GetBitSize() const;
  virtual uint32_t GetEntryCount() const;

  // Entry i of each channel becomes min(floor(offset + gain x i), entry count - 1).
  // A gain that is negative or not a number gives QV_RESULT_INVALID_ARGUMENT
  // and changes nothing.
  virtual uint32_t SetMultipliers(double redGain, double greenGain, double blueGain, unsigned short redOffset,
                                  unsigned short greenOffset, unsigned short blueOffset);
  virtual uint32_t SetMultipliers(double redGain, double greenGain, double blueGain);

  // Sets one entry of one channel (and its 8-bit entry for inputs below 256);
  // QV_RESULT_INVALID_ARGUMENT when the input or the value is not below the
  // entry count.
  virtual uint32_t SetRedValue(uint32_t input, unsigned short value);
  virtual uint32_t SetGreenValue(uint32_t input, unsigned short value);
  virtual uint32_t SetBlueValue(uint32_t input, unsigned short value);

  // 8-bit entries for the input's low 8 bits.
  unsigned char GetRedValue8(uint32_t input) const { return m_red8[input & 0xFF]; }
  unsigned char GetGreenValue8(uint32_t input) const { return m_green8[input & 0xFF]; }
  unsigned char GetBlueValue8(uint32_t input) const { return m_blue8[input & 0xFF]; }
  // 16-bit entries; input bits above the table's size are ignored, so no value
  // indexes outside the table.
  unsigned short GetRedValue16(uint32_t input) const { return m_red16[input & m_mask]; }
  unsigned short GetGreenValue16(uint32_t input) const { return m_green16[input & m_mask]; }
  unsigned short GetBlueValue16(uint32_t input) const { return m_blue16[input & m_mask]; }

  // Whether the three 8-bit tables map every input to itself (converters then
  // skip the look-ups).
  bool HasIdentity8BitTables() const { return m_changed8 == 0; }

 private:
  uint32_t SetValue(std::vector<unsigned short>& table16, std::array<unsigned char, 256>& table8, uint32_t input,
                    unsigned short value);

  uint32_t m_bitSize;
  uint32_t m_entryCount;
  uint32_t m_mask;
  std::vector<unsigned short> m_red16;
  std::vector<unsigned short> m_green16;
  std::vector<unsigned short> m_blue16;
  std::array<unsigned char, 256> m_red8{};
  std::array<unsigned char, 256> m_green8{};
  std::array<unsigned char, 256> m_blue8{};
  // Number of 8-bit entries (over the three channels) that differ from their input.
  uint32_t m_changed8 = 0;
};
