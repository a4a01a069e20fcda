#include "QvCounterPage.h"

#include "QvCameraInterface.h"
#include "QvDevice.h"
#include "QvGrabber.h"

QvCounterPage::QvCounterPage(QvCameraInterface* camera) : BlockPage(TEMPLATE_ID, "Counter", camera) {}

void QvCounterPage::FromRecord(const CounterRecord& record) {
  m_upEvent = record.upEvent;
  m_downEvent = record.downEvent;
  m_clearEvent = record.clearEvent;
  m_clearInput = record.clearInput;
  m_compareValue = record.compareValue;
}

void QvCounterPage::ToRecord(CounterRecord& record) const {
  record.upEvent = static_cast<uint8_t>(m_upEvent);
  record.downEvent = static_cast<uint8_t>(m_downEvent);
  record.clearEvent = static_cast<uint8_t>(m_clearEvent);
  record.clearInput = static_cast<uint8_t>(m_clearInput);
  record.compareValue = m_compareValue;
}

bool QvCounterPage::CurrentValue(uint32_t& value) const {
  return GetCamera()->GetGrabber().GetDevice().GetCurrentCounterValue(static_cast<uint16_t>(ShownIndex()), value) == 0;
}

bool QvCounterPage::OnOK() {
  StoreBlock();
  return GetCamera()->OnApply(this) == 0;
}
