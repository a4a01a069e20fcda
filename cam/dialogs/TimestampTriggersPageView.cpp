/*
 * Lays out the trigger page, polls the FIFO state and counters into read-only controls, and sends
 * triggers to the device through QvTimestampTriggersPage. OnAdd first moves the typed mask,
 * counter and value into the model's fields and then calls its Add; OnClear needs no fields and
 * calls Clear directly. Both get back an error text, empty on success, which goes to ShowError.
 * The polling and the buttons are independent, so the effect of an Add shows at a later tick.
 */
#include "TimestampTriggersPageView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "BlockChoices.h"
#include "MessageBoxStyle.h"
#include "PageExchange.h"
#include "QvTimestampTriggersPage.h"
#include "UiServices.h"
#include "UpDown.h"

using P = QvTimestampTriggersPage;

namespace {

// The wait cursor for the life of the object.
struct WaitCursor {
  // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
  // gives it on every way out of the scope, and copying is deleted because a copy would restore a
  // second time.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

TimestampTriggersPageView::TimestampTriggersPageView(QvTimestampTriggersPage& model, const CameraDialogContext& context)
    : CameraPageView(model, context, 130), page_(model) {
  Group(QStringLiteral("New trigger"), 7, 7, 298, 58);
  Label(0, QStringLiteral("Trigger Mask"), 15, 20, 50, 8);
  // The four boxes use consecutive ids from IDC_MASK_0, and box n belongs to m_mask[n]. They stand
  // 30 units apart, at 70, 100, 130 and 160.
  for (int n = 0; n < 4; ++n) {
    mask_[n] = Check(P::IDC_MASK_0 + n, QStringLiteral("%1").arg(n), 70 + 30 * n, 19, 28, 10);
  }
  counter_ = DropList(P::IDC_COUNTER, BlockChoices::TriggerCounters(), 15, 34, 100);
  value_ = Edit(P::IDC_VALUE, 125, 34, 70);
  auto* spin = UpDownFor(P::IDC_VALUE_SPIN, value_, P::IDC_VALUE, false);
  auto* add = Button(P::IDC_ADD, QStringLiteral("&Add"), 220, 18, 70);
  auto* clear = Button(P::IDC_CLEAR, QStringLiteral("&Clear"), 220, 40, 70);
  Group(QStringLiteral("Information"), 7, 70, 298, 54);
  fifoEmpty_ = Check(P::IDC_FIFO_EMPTY, QStringLiteral("FIFO Empty"), 15, 83, 70, 10);
  fifoFull_ = Check(P::IDC_FIFO_FULL, QStringLiteral("FIFO Full"), 95, 83, 70, 10);
  // The two FIFO boxes are indicators: the user cannot click them, and OnTimer sets their checks.
  fifoEmpty_->setEnabled(false);
  fifoFull_->setEnabled(false);
  Label(0, QStringLiteral("Current Timestamp"), 15, 99, 80, 8);
  timestamp_ = ReadOnlyEdit(P::IDC_CURRENT_TIMESTAMP, 100, 97, 80);
  Label(0, QStringLiteral("Current GPIO Counter"), 15, 113, 80, 8);
  gpioCounter_ = ReadOnlyEdit(P::IDC_CURRENT_COUNTER, 100, 111, 80);
  timer_ = new QTimer(this);
  timer_->setInterval(200);
  connect(timer_, &QTimer::timeout, this, &TimestampTriggersPageView::OnTimer);
  connect(add, &QPushButton::clicked, this, &TimestampTriggersPageView::OnAdd);
  connect(clear, &QPushButton::clicked, this, &TimestampTriggersPageView::OnClear);
  connect(spin, &qv::ui::UpDown::Stepped, this, &TimestampTriggersPageView::OnSpinValue);
}

bool TimestampTriggersPageView::Exchange(bool save) {
  PageExchange dx(this, Title(), save);
  Fill([&] {
    for (int n = 0; n < 4; ++n) dx.Check(mask_[n], page_.m_mask[n]);
    dx.Unsigned(value_, page_.m_value);
    dx.Index(counter_, page_.m_counterSelect);
  });
  return dx.Ok();
}

void TimestampTriggersPageView::OnInitDialog() { Exchange(false); }

bool TimestampTriggersPageView::OnSetActive() {
  // The first tick comes 200 ms after this start; until then the status controls are not filled,
  // since OnInitDialog reads no status.
  if (!timer_->isActive()) timer_->start();
  return true;
}

void TimestampTriggersPageView::OnTimer() {
  // The FIFO flags are taken over at every tick, but each number only if its own read succeeded;
  // otherwise the older number stays.
  const P::Status status = page_.ReadStatus();
  fifoFull_->setChecked(status.fifoFull);
  fifoEmpty_->setChecked(status.fifoEmpty);
  if (status.timestampRead) timestamp_->setText(QString::number(status.timestamp));
  if (status.counterRead) gpioCounter_->setText(QString::number(status.counter));
}

void TimestampTriggersPageView::ShowError(const std::string& text) {
  // An empty text means success, so callers pass on their result without testing it.
  if (text.empty()) return;
  qv::ui::Ui().MessageBox(this, QString::fromStdString(text), QStringLiteral("Error"),
                          qv::ui::MessageBoxStyle::MB_OK | qv::ui::MessageBoxStyle::MB_ICONSTOP);
}

void TimestampTriggersPageView::OnAdd() {
  if (!Exchange(true)) return;
  std::string error;
  {
    // The inner block ends the wait cursor before ShowError opens its modal box, which would
    // otherwise show under it.
    WaitCursor wait;
    error = page_.Add();
  }
  ShowError(error);
}

void TimestampTriggersPageView::OnClear() {
  std::string error;
  {
    WaitCursor wait;
    error = page_.Clear();
  }
  ShowError(error);
}

// The up arrow proposes a negative change.
void TimestampTriggersPageView::OnSpinValue(int direction) {
  // Works on the text of the edit, not on m_value, which follows only at the next OnAdd. SpinValue
  // subtracts the change: from 7 the up arrow passes -1 and gives 8, and from 0 the down arrow
  // passes 1 and wraps to 4294967295.
  const uint32_t value = BlockChoices::TypedNumber(value_->text());
  value_->setText(QString::number(P::SpinValue(value, direction > 0 ? -1 : 1)));
}
