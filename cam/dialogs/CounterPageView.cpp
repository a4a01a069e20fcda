/*
 * Edits one counter block at a time: page_ holds the shown block's values, and Exchange copies
 * them to the controls or back. OnInitDialog loads block 0 and fills the controls before it sets
 * m_initialized, and from then on Changed marks the page as modified. A timer polls the running
 * value separately, so that value does not pass through Exchange.
 */
#include "CounterPageView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "BlockChoices.h"
#include "PageExchange.h"
#include "QvCounterPage.h"
#include "UpDown.h"

using P = QvCounterPage;

CounterPageView::CounterPageView(QvCounterPage& model, const CameraDialogContext& context)
    : BlockPageView(model, context, 130), page_(model) {
  MakeSelector(P::IDC_COUNTER, 7, 7, 100);
  const QStringList events = BlockChoices::CounterEvents();
  upEvent_ = ListRow(QStringLiteral("Up Event"), 55, P::IDC_UP_EVENT, events, 65, 28, 90);
  downEvent_ = ListRow(QStringLiteral("Down Event"), 55, P::IDC_DOWN_EVENT, events, 65, 44, 90);
  clearEvent_ = ListRow(QStringLiteral("Clear Event"), 55, P::IDC_CLEAR_EVENT, events, 65, 60, 90);
  clearInput_ =
      ListRow(QStringLiteral("Clear Input"), 55, P::IDC_CLEAR_INPUT, BlockChoices::SignalInputs(), 65, 76, 60);
  compare_ = EditRow(QStringLiteral("Compare value"), 55, P::IDC_COMPARE, 65, 94, 70);
  compareSpin_ = UpDownFor(P::IDC_COMPARE_SPIN, compare_, P::IDC_COMPARE, true);
  Label(0, QStringLiteral("Current Value"), 170, 96, 55, 8);
  current_ = ReadOnlyEdit(P::IDC_CURRENT, 228, 94, 70);
  timer_ = new QTimer(this);
  timer_->setInterval(200);
  connect(timer_, &QTimer::timeout, this, &CounterPageView::OnTimer);
  for (QComboBox* list : {upEvent_, downEvent_, clearEvent_, clearInput_}) {
    connect(list, &QComboBox::activated, this, &CounterPageView::Changed);
  }
  // textChanged also fires when Exchange fills the box, so Filling keeps loaded values from
  // counting as edits. The lists use activated, which only a user's choice triggers.
  connect(compare_, &QLineEdit::textChanged, this, [this] {
    if (!Filling()) Changed();
  });
}

bool CounterPageView::Exchange(bool save) {
  PageExchange dx(this, Title(), save);
  Fill([&] {
    dx.Index(upEvent_, page_.m_upEvent);
    dx.Index(downEvent_, page_.m_downEvent);
    dx.Index(clearEvent_, page_.m_clearEvent);
    dx.Index(clearInput_, page_.m_clearInput);
    dx.Unsigned(compare_, page_.m_compareValue);
  });
  return dx.Ok();
}

uint32_t CounterPageView::ShownBlock() const { return page_.ShownIndex(); }

void CounterPageView::SwitchBlock(uint32_t index) { page_.SwitchBlock(index); }

void CounterPageView::Changed() {
  if (page_.m_initialized) SetModified(true);
}

void CounterPageView::OnInitDialog() {
  page_.LoadBlock(0);
  Exchange(false);
  // The upper limit is 2^28 - 1, the largest 28-bit number.
  compareSpin_->SetRange(0, 268435455);
  FillSelector(page_.SelectorItems("Counter "));
  page_.m_initialized = true;
  SetModified(true);
}

bool CounterPageView::OnSetActive() {
  // Calling start on a running QTimer restarts its interval. This class does not stop the timer
  // when the page is left, so it can already be running on a later activation.
  if (!timer_->isActive()) timer_->start();
  return true;
}

void CounterPageView::OnTimer() {
  uint32_t value = 0;
  if (page_.CurrentValue(value)) current_->setText(QString::number(value));
}

bool CounterPageView::Apply() {
  // OnOK works on the members of page_, so it must not run when the controls could not be saved
  // into them.
  if (!Exchange(true)) return false;
  return page_.OnOK();
}
