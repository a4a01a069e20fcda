/*
 * Copies a delayer's settings between members and record, and stores the shown block before
 * applying.
 */
#include "QvDelayerPage.h"

#include "QvCameraInterface.h"

QvDelayerPage::QvDelayerPage(QvCameraInterface* camera) : BlockPage(TEMPLATE_ID, "Delayer", camera) {}

void QvDelayerPage::FromRecord(const DelayerRecord& record) {
  m_delay = record.delay;
  m_reference = record.reference;
  m_input = record.input;
}

// Record fields are narrower: delay keeps 16 bits, the others 8, so -1 would become 255.
void QvDelayerPage::ToRecord(DelayerRecord& record) const {
  record.delay = static_cast<uint16_t>(m_delay);
  record.reference = static_cast<uint8_t>(m_reference);
  record.input = static_cast<uint8_t>(m_input);
}

bool QvDelayerPage::OnOK() {
  StoreBlock();
  return GetCamera()->OnApply(this) == 0;
}
