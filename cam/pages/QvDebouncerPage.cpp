/*
 * Formats a debouncing value as time and applies the page through the camera.
 */
#include "QvDebouncerPage.h"

#include "FormatThousands.h"
#include "QvCameraInterface.h"

QvDebouncerPage::QvDebouncerPage(QvCameraInterface* camera) : QvPropertyPage(TEMPLATE_ID, "Debouncers", camera) {}

std::string QvDebouncerPage::TimeText(uint32_t value) {
  // One unit is 16 * 30 = 480 ns.
  return "16 clock cycles X 30ns = " + FormatThousands(value * 480u) + " ns";
}

bool QvDebouncerPage::OnOK() { return GetCamera()->OnApply(this) == 0; }
