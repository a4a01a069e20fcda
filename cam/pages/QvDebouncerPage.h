#pragma once

// The model of "Debouncers" (template 107): the debouncing values of GPIO
// inputs 0 to 3 (units of 16 clock cycles of 30 ns) and the time text shown
// beside each. Dialog thread only.

#include <cstdint>
#include <string>

#include "QvPropertyPage.h"

class QV_EXPORT QvDebouncerPage : public QvPropertyPage {
 public:
  static constexpr uint32_t TEMPLATE_ID = 107;
  // Value edit, up-down and time text of input n: 1115 + 3n, 1116 + 3n, 1117 + 3n.
  static constexpr uint32_t IDC_VALUE_0 = 1115;

  explicit QvDebouncerPage(QvCameraInterface* camera);

  // "16 clock cycles X 30ns = 480,000 ns" for the value 1000.
  static std::string TimeText(uint32_t value);

  bool OnOK();

  uint32_t m_values[4] = {0, 0, 0, 0};
  bool m_initialized = false;
};
