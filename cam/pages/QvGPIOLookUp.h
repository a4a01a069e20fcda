#pragma once

// The model of "GPIO Look-up Table" (template 106): the source of each of the
// look-up table's eight inputs and the table's program text. The names of
// the sources come from "gpio.xml" for the camera's module and firmware,
// read when the page is first shown; without names the lists keep their
// built-in entries. Both kinds of list start on the device's source where
// they hold that position. Dialog thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "GpioDescription.h"
#include "QvPropertyPage.h"

class QV_EXPORT QvGPIOLookUp : public QvPropertyPage {
 public:
  static constexpr uint32_t TEMPLATE_ID = 106;
  static constexpr uint32_t IDC_SOURCE_0 = 1039;  // to 1046 for inputs 0 to 7
  static constexpr uint32_t IDC_PROGRAM = 1037;

  explicit QvGPIOLookUp(QvCameraInterface* camera);

  // Reads the names from `file` (the default "gpio.xml" when empty).
  void ReadDescription(const std::string& file = {});
  // The program text with every line feed not preceded by a carriage
  // return made a carriage return and line feed.
  static std::string ToCrLf(const std::string& text);
  static const std::vector<std::string>& BuiltInEntries(int input);
  // The entries of input n's list and the one selected at the start (-1:
  // none).
  std::vector<std::string> ListItems(int input) const;
  int32_t InitialSelection(int input) const;
  // A program the device's parser takes.
  static bool IsValidProgram(const std::string& text);

  bool OnOK();

  std::string m_program;
  int32_t m_selected[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  uint8_t m_moduleId = 0;
  uint8_t m_subModuleId = 0;
  uint8_t m_versionMajor = 0;
  uint8_t m_versionMinor = 0;
  int32_t m_deviceSource[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  GpioDescription::Names m_names;
};
