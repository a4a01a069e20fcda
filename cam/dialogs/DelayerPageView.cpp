/*
 * Edits one delayer block at a time through page_, which holds the shown block's values. Exchange
 * moves the three settings between page_ and the controls, while ShownBlock and SwitchBlock hand
 * the choice of block on to page_. Edits mark the page as modified only once OnInitDialog has set
 * m_initialized.
 */
#include "DelayerPageView.h"

#include <QComboBox>
#include <QLineEdit>

#include "BlockChoices.h"
#include "PageExchange.h"
#include "QvDelayerPage.h"
#include "UpDown.h"

using P = QvDelayerPage;

DelayerPageView::DelayerPageView(QvDelayerPage& model, const CameraDialogContext& context)
    : BlockPageView(model, context, 100), page_(model) {
  MakeSelector(P::IDC_DELAYER, 7, 7, 100);
  Label(0, QStringLiteral("Delay"), 7, 30, 40, 8);
  delay_ = Edit(P::IDC_DELAY, 55, 28, 45);
  delaySpin_ = UpDownFor(P::IDC_DELAY_SPIN, delay_, P::IDC_DELAY, true);
  Label(0, QStringLiteral("Number of rising edges from reference signal"), 115, 30, 185);
  Label(0, QStringLiteral("Reference"), 7, 48, 45, 8);
  reference_ = DropList(P::IDC_REFERENCE, BlockChoices::DelayerReferences(), 55, 46, 120);
  Label(0, QStringLiteral("Input"), 7, 66, 45, 8);
  input_ = DropList(P::IDC_INPUT, BlockChoices::SignalInputs(), 55, 64, 60);
  connect(delay_, &QLineEdit::textChanged, this, [this] {
    if (!Filling()) Changed();
  });
  for (QComboBox* list : {reference_, input_}) connect(list, &QComboBox::activated, this, &DelayerPageView::Changed);
}

bool DelayerPageView::Exchange(bool save) {
  PageExchange dx(this, Title(), save);
  Fill([&] {
    // The delay starts at 1, not 0. OnInitDialog gives the spin control the same limits, so change
    // both together.
    dx.Unsigned(delay_, page_.m_delay, 1, 65535);
    dx.Index(reference_, page_.m_reference);
    dx.Index(input_, page_.m_input);
  });
  return dx.Ok();
}

uint32_t DelayerPageView::ShownBlock() const { return page_.ShownIndex(); }

void DelayerPageView::SwitchBlock(uint32_t index) { page_.SwitchBlock(index); }

void DelayerPageView::Changed() {
  if (page_.m_initialized) SetModified(true);
}

void DelayerPageView::OnInitDialog() {
  // Block 0 has to be loaded before Exchange(false), which copies whatever page_ holds.
  // m_initialized is set after the filling so that Changed ignores the set-up.
  page_.LoadBlock(0);
  Exchange(false);
  delaySpin_->SetRange(1, 65535);
  FillSelector(page_.SelectorItems("Delayer "));
  page_.m_initialized = true;
  SetModified(true);
}

bool DelayerPageView::Apply() {
  if (!Exchange(true)) return false;
  return page_.OnOK();
}
