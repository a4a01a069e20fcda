/*
 * Hands this page to its camera to be applied and reads the running counter straight from the
 * device.
 */
#include "QvTimestampPage.h"

#include "QvCameraInterface.h"
#include "QvDevice.h"
#include "QvGrabber.h"

QvTimestampPage::QvTimestampPage(QvCameraInterface* camera) : QvPropertyPage(TEMPLATE_ID, "Timestamp", camera) {}

bool QvTimestampPage::CurrentValue(uint32_t& value) const {
  return GetCamera()->GetGrabber().GetDevice().GetTimestampCounterCurrentValue(value) == 0;
}

bool QvTimestampPage::OnOK() {
  if (GetCamera()->OnApply(this) != 0) return false;
  // Reached only after a successful apply, so a failed one leaves both modes as chosen.
  if (m_setMode == MODE_ON_APPLY) m_setMode = MODE_DISABLED;
  if (m_clearMode == MODE_ON_APPLY) m_clearMode = MODE_DISABLED;
  return true;
}
