/*
 * Moves a counter's settings between the page's members and its record through one table of field
 * pairs, used in both directions so that loading and storing cannot drift apart.
 */
#include "QvCounterPage.h"

#include "QvCameraInterface.h"
#include "QvDevice.h"
#include "QvGrabber.h"

namespace {

using P = QvCounterPage;
using R = CounterRecord;

// Each value of the page with the field of the counter's record it is kept in.
constexpr std::tuple kFields{BlockField{&P::m_upEvent, &R::upEvent}, BlockField{&P::m_downEvent, &R::downEvent},
                             BlockField{&P::m_clearEvent, &R::clearEvent}, BlockField{&P::m_clearInput, &R::clearInput},
                             BlockField{&P::m_compareValue, &R::compareValue}};

}  // namespace

QvCounterPage::QvCounterPage(QvCameraInterface* camera) : BlockPage(TEMPLATE_ID, "Counter", camera) {}

void QvCounterPage::FromRecord(const CounterRecord& record) { TakeFields(*this, record, kFields); }

void QvCounterPage::ToRecord(CounterRecord& record) const { GiveFields(*this, record, kFields); }

// Asks the device afresh on each call, bypassing the records; zero from the device means success.
bool QvCounterPage::CurrentValue(uint32_t& value) const {
  return GetCamera()->GetGrabber().GetDevice().GetCurrentCounterValue(static_cast<uint16_t>(ShownIndex()), value) == 0;
}

bool QvCounterPage::OnOK() {
  // Must precede OnApply, so that the shown counter's edits are in its record by then.
  StoreBlock();
  return GetCamera()->OnApply(this) == 0;
}
