#pragma once

// The model of "GPIO Function Select" (template 155): the function of each
// GPIO pin (12) and camera-control line (4). Which pins, lines and functions
// are offered depends on the camera's module. Dialog thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "QvPropertyPage.h"

class QV_EXPORT QvGPIOFunctionPage : public QvPropertyPage {
 public:
  static constexpr uint32_t TEMPLATE_ID = 155;
  enum : uint32_t { IDC_PIN = 1153, IDC_PIN_FUNCTION = 1058, IDC_LINE = 1154, IDC_LINE_FUNCTION = 1067 };

  explicit QvGPIOFunctionPage(QvCameraInterface* camera);

  // Modules 1, 2 and 5 have pins 0 to 3 with two functions and no line
  // functions; others pins 0 to 11 with functions "0" to "3".
  static bool HasExtendedPins(uint8_t moduleId);
  static std::vector<std::string> PinItems(uint8_t moduleId);
  static std::vector<std::string> LineItems();
  static std::vector<std::string> PinFunctionItems(uint8_t moduleId);
  static std::vector<std::string> LineFunctionItems();

  bool OnOK();

  // The sixteen selectors: pins 0 to 11, then lines 1 to 4.
  uint8_t m_pinFunctions[12] = {};
  uint8_t m_lineFunctions[4] = {};
};
