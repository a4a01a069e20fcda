/*
 * Builds the choices for the pin and line lists from the camera's module number, and applies the
 * page through the camera.
 */
#include "QvGPIOFunctionPage.h"

#include "QvCameraInterface.h"

QvGPIOFunctionPage::QvGPIOFunctionPage(QvCameraInterface* camera)
    : QvPropertyPage(TEMPLATE_ID, "GPIO Function Select", camera) {}

// Tests for the exceptions, so a module number not named here counts as extended.
bool QvGPIOFunctionPage::HasExtendedPins(uint8_t moduleId) { return moduleId != 1 && moduleId != 2 && moduleId != 5; }

std::vector<std::string> QvGPIOFunctionPage::PinItems(uint8_t moduleId) {
  std::vector<std::string> items;
  // The larger count matches the size of m_pinFunctions.
  const int pins = HasExtendedPins(moduleId) ? 12 : 4;
  for (int pin = 0; pin < pins; ++pin) items.push_back(std::to_string(pin));
  return items;
}

// Labels start at 1 but m_lineFunctions at 0, so "1" belongs to element 0.
std::vector<std::string> QvGPIOFunctionPage::LineItems() { return {"1", "2", "3", "4"}; }

std::vector<std::string> QvGPIOFunctionPage::PinFunctionItems(uint8_t moduleId) {
  if (HasExtendedPins(moduleId)) return {"0", "1", "2", "3"};
  return {"As an input with a pull-up", "As an output to Q0 in Look-up Table"};
}

std::vector<std::string> QvGPIOFunctionPage::LineFunctionItems() { return {"0", "1", "2", "3"}; }

bool QvGPIOFunctionPage::OnOK() { return GetCamera()->OnApply(this) == 0; }
