/*
 * Builds the page's controls in dialog units and carries their values to and from the fields of
 * the QvTimestampPage behind it. OnInitDialog fills the controls, reads the counter once and sets
 * the enabling; the first activation starts the timer that goes on polling the counter. Edits by
 * the user reach OnChanged, which marks the page modified. Apply runs the other way: controls into
 * fields, then the model's OnOK, then the two modes back into the lists, because OnOK may change
 * them.
 */
#include "TimestampPageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "BlockChoices.h"
#include "PageExchange.h"
#include "QvTimestampPage.h"

using P = QvTimestampPage;

TimestampPageView::TimestampPageView(QvTimestampPage& model, const CameraDialogContext& context)
    : CameraPageView(model, context, 170), page_(model) {
  Group(QStringLiteral("Settings"), 7, 7, 298, 62);
  Label(0, QStringLiteral("Source for frames and interrupt"), 15, 20, 110, 8);
  source_ = DropList(P::IDC_SOURCE, BlockChoices::TimestampSources(), 130, 18, 120);
  Label(0, QStringLiteral("Granularity"), 15, 36, 110, 8);
  granularity_ = DropList(P::IDC_GRANULARITY, BlockChoices::TimestampGranularities(), 130, 34, 120);
  Label(0, QStringLiteral("Current timestamp value"), 15, 52, 110, 8);
  current_ = ReadOnlyEdit(P::IDC_CURRENT, 130, 50, 70);
  broadcast_ = Check(P::IDC_BROADCAST, QStringLiteral("Broadcast Set or Clear commands"), 15, 74, 200, 10);
  Group(QStringLiteral("Set Event Settings"), 7, 88, 298, 44);
  Label(0, QStringLiteral("Mode"), 15, 101, 50, 8);
  setMode_ = DropList(P::IDC_SET_MODE, BlockChoices::TimestampModes(), 70, 99, 110);
  Label(0, QStringLiteral("Input selection"), 190, 101, 55, 8);
  setInput_ = DropList(P::IDC_SET_INPUT, BlockChoices::SignalInputs(), 248, 99, 50);
  Label(0, QStringLiteral("Value to set"), 15, 117, 50, 8);
  setValue_ = Edit(P::IDC_SET_VALUE, 70, 115, 70);
  Group(QStringLiteral("Clear Event Settings"), 7, 136, 298, 28);
  Label(0, QStringLiteral("Mode"), 15, 149, 50, 8);
  clearMode_ = DropList(P::IDC_CLEAR_MODE, BlockChoices::TimestampModes(), 70, 147, 110);
  Label(0, QStringLiteral("Input selection"), 190, 149, 55, 8);
  clearInput_ = DropList(P::IDC_CLEAR_INPUT, BlockChoices::SignalInputs(), 248, 147, 50);
  timer_ = new QTimer(this);
  timer_->setInterval(200);
  connect(timer_, &QTimer::timeout, this, &TimestampPageView::OnTimer);
  // activated() comes only from a choice by the user, not from setCurrentIndex, so these lists
  // need no Filling() check.
  for (QComboBox* list : {source_, granularity_, setMode_, setInput_, clearMode_, clearInput_}) {
    connect(list, &QComboBox::activated, this, &TimestampPageView::OnChanged);
  }
  // textChanged() also comes from setText, so without the Filling() check a fill through Exchange
  // would itself mark the page modified.
  connect(setValue_, &QLineEdit::textChanged, this, [this] {
    if (!Filling()) OnChanged();
  });
}

// One list of pairs serves both directions: save moves controls into fields, otherwise fields go
// into controls. Ok() is false when an entry was refused, and Apply then stops before the model
// acts.
bool TimestampPageView::Exchange(bool save) {
  PageExchange dx(this, Title(), save);
  Fill([&] {
    dx.Index(clearInput_, page_.m_clearInput);
    dx.Index(clearMode_, page_.m_clearMode);
    dx.Index(source_, page_.m_counterSelect);
    dx.Index(granularity_, page_.m_granularity);
    dx.Index(setInput_, page_.m_setInput);
    dx.Index(setMode_, page_.m_setMode);
    dx.Unsigned(setValue_, page_.m_setValue);
    dx.Check(broadcast_, page_.m_broadcast);
  });
  return dx.Ok();
}

// Compares list positions with the model's mode constant, so the order of TimestampModes() has to
// match the constants.
void TimestampPageView::UpdateEnabling() {
  setInput_->setEnabled(setMode_->currentIndex() == P::MODE_RISING_EDGE);
  clearInput_->setEnabled(clearMode_->currentIndex() == P::MODE_RISING_EDGE);
}

void TimestampPageView::OnChanged() {
  UpdateEnabling();
  SetModified(true);
}

// Filling the value edit at the start counts as a change: the page starts
// modified.
void TimestampPageView::OnInitDialog() {
  Exchange(false);
  OnTimer();
  OnChanged();
}

bool TimestampPageView::OnSetActive() {
  // start() on a running QTimer would restart its interval, so only the first activation starts
  // it. Nothing here stops it when the page is left.
  if (!timer_->isActive()) timer_->start();
  return true;
}

void TimestampPageView::OnTimer() {
  uint32_t value = 0;
  // A failed read leaves the last value standing.
  if (page_.CurrentValue(value)) current_->setText(QString::number(value));
}

bool TimestampPageView::Apply() {
  if (!Exchange(true)) return false;
  if (!page_.OnOK()) return false;
  // A mode of "On Apply" acted once and now reads "Disabled".
  Fill([&] {
    setMode_->setCurrentIndex(page_.m_setMode);
    clearMode_->setCurrentIndex(page_.m_clearMode);
  });
  // setCurrentIndex emits no activated(), so OnChanged did not run for the modes put back above.
  // The inputs are enabled here directly, which also avoids marking the page modified again.
  UpdateEnabling();
  return true;
}
