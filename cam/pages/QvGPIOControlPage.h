#pragma once

// The model of "GPIO Control Bits" (template 159): the device's GPIO control
// bits and input values, read while the page is up, and single control bits
// set or cleared at once, as a broadcast when asked. The page writes to the
// device itself and has no apply. Dialog thread only.

#include <cstdint>

#include "QvPropertyPage.h"

class QV_EXPORT QvGPIOControlPage : public QvPropertyPage {
 public:
  static constexpr uint32_t TEMPLATE_ID = 159;
  static constexpr uint32_t IDC_INPUT_0 = 1075;    // to 1090, bits 0 to 15
  static constexpr uint32_t IDC_CONTROL_0 = 1091;  // to 1106
  static constexpr uint32_t IDC_WRITE_0 = 1107;    // to 1110, bits 0 to 3
  static constexpr uint32_t IDC_WRITE_4 = 1123;    // to 1134, bits 4 to 15
  static constexpr uint32_t IDC_BROADCAST = 1154;
  static constexpr uint32_t TIMER_MS = 200;

  explicit QvGPIOControlPage(QvCameraInterface* camera);

  // The id of the write box of bit n.
  static uint32_t WriteBox(int bit) { return bit < 4 ? IDC_WRITE_0 + bit : IDC_WRITE_4 + (bit - 4); }

  // The control bits (the register's high half) and input values; false
  // when the read failed.
  bool Read(uint16_t& controlBits, uint16_t& inputs) const;
  // Sets (checked) or clears bit n at once.
  uint32_t WriteBit(int bit, bool checked, bool broadcast) const;
};
