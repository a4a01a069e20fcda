#pragma once

#include <array>
#include <cstdint>

#include "QvExport.h"

// Translates a look-up-table program into the signal map that the device's
// GPIO look-up table is loaded with. A program is one Boolean expression per
// output, for instance "Q9 = I0 & !I3": inputs I0 to I7, outputs Q0 to Q17,
// the operators ! & | ^ (the binary ones combine strictly from left to right,
// without precedence), parentheses, the constants 0/1/false/true/FALSE/TRUE,
// line ends and // comments.
//
// Entry v of the signal map holds in bits 0-17 the outputs for the input value
// v (input n in bit n of v). A rejected program leaves the map as it was.
// Every parse works on state of its own, so parser objects may parse in
// several threads at once; one object is used by one thread at a time.
class QV_EXPORT QvPulseGeneratorParser {
 public:
  static constexpr uint32_t OUTPUT_COUNT = 18;
  static constexpr uint32_t ENTRY_COUNT = 256;

  static constexpr uint32_t OUTPUT_Q0_BIT = 1u << 0;
  static constexpr uint32_t OUTPUT_Q1_BIT = 1u << 1;
  static constexpr uint32_t OUTPUT_Q2_BIT = 1u << 2;
  static constexpr uint32_t OUTPUT_Q3_BIT = 1u << 3;
  static constexpr uint32_t OUTPUT_Q4_BIT = 1u << 4;
  static constexpr uint32_t OUTPUT_Q5_BIT = 1u << 5;
  static constexpr uint32_t OUTPUT_Q6_BIT = 1u << 6;
  static constexpr uint32_t OUTPUT_Q7_BIT = 1u << 7;
  static constexpr uint32_t OUTPUT_Q8_BIT = 1u << 8;
  static constexpr uint32_t OUTPUT_Q9_BIT = 1u << 9;
  static constexpr uint32_t OUTPUT_Q10_BIT = 1u << 10;
  static constexpr uint32_t OUTPUT_Q11_BIT = 1u << 11;
  static constexpr uint32_t OUTPUT_Q12_BIT = 1u << 12;
  static constexpr uint32_t OUTPUT_Q13_BIT = 1u << 13;
  static constexpr uint32_t OUTPUT_Q14_BIT = 1u << 14;
  static constexpr uint32_t OUTPUT_Q15_BIT = 1u << 15;
  static constexpr uint32_t OUTPUT_Q16_BIT = 1u << 16;
  static constexpr uint32_t OUTPUT_Q17_BIT = 1u << 17;

  static constexpr uint16_t INPUT_I0_BIT = 1u << 0;
  static constexpr uint16_t INPUT_I1_BIT = 1u << 1;
  static constexpr uint16_t INPUT_I2_BIT = 1u << 2;
  static constexpr uint16_t INPUT_I3_BIT = 1u << 3;
  static constexpr uint16_t INPUT_I4_BIT = 1u << 4;
  static constexpr uint16_t INPUT_I5_BIT = 1u << 5;
  static constexpr uint16_t INPUT_I6_BIT = 1u << 6;
  static constexpr uint16_t INPUT_I7_BIT = 1u << 7;

  // Limits against hostile texts: deeper parenthesis nesting or deeper
  // expression trees are rejected like any invalid program, so that neither
  // the parse nor the evaluation can exhaust the stack.
  static constexpr uint32_t MAX_NESTING = 128;
  static constexpr uint32_t MAX_TREE_DEPTH = 1024;

  QvPulseGeneratorParser();
  QvPulseGeneratorParser(const QvPulseGeneratorParser& other) = default;
  QvPulseGeneratorParser& operator=(const QvPulseGeneratorParser& other) = default;
  virtual ~QvPulseGeneratorParser();

  // Translates a NUL-terminated program: 0 on success, 18
  // (QV_RESULT_INVALID_ARGUMENT) for a text that is no valid program (a null
  // pointer included). Sets no error information: the caller reports.
  uint32_t Parse(const char* aText);

  // The first of the 256 entries.
  const uint32_t* GetSignalMap() const { return m_signalMap.data(); }

 private:
  std::array<uint32_t, ENTRY_COUNT> m_signalMap;
};
