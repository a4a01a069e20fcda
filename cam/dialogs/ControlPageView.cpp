/*
 * Shows 16 input bits and 16 control bits in disabled check boxes refreshed by a timer, with a
 * second row of control bits for writing. The timer runs only between OnSetActive and
 * OnKillActive, so an inactive page does no polling. The write row is filled once, in
 * OnInitDialog, and the timer does not refresh it.
 */
#include "ControlPageView.h"

#include <QCheckBox>
#include <QTimer>

#include "QvGPIOControlPage.h"

using P = QvGPIOControlPage;

ControlPageView::ControlPageView(QvGPIOControlPage& model, const CameraDialogContext& context)
    : CameraPageView(model, context, 120), page_(model) {
  Group(QStringLiteral("Read"), 7, 7, 298, 56);
  for (int n = 0; n < 16; ++n) {
    // Columns are 13 units apart and labelled in hexadecimal: bit 10 sits at x = 90 + 130 = 220
    // under "A".
    const int x = 90 + 13 * n;
    Label(0, QString::number(n, 16).toUpper(), x + 2, 18, 8, 8);
    inputs_[n] = Check(P::IDC_INPUT_0 + n, QString(), x, 29, 10, 10);
    control_[n] = Check(P::IDC_CONTROL_0 + n, QString(), x, 45, 10, 10);
    inputs_[n]->setEnabled(false);
    control_[n]->setEnabled(false);
  }
  Label(0, QStringLiteral("GPIO Input values"), 15, 30, 72, 8);
  Label(0, QStringLiteral("GPIO Control Bits"), 15, 46, 72, 8);
  Group(QStringLiteral("Write"), 7, 68, 298, 45);
  Label(0, QStringLiteral("GPIO Control Bits"), 15, 82, 72, 8);
  for (int n = 0; n < 16; ++n) {
    write_[n] = Check(P::WriteBox(n), QString(), 90 + 13 * n, 81, 10, 10);
    write_[n]->setEnabled(n < 4);
    // clicked fires for the user's clicks but not for setChecked, so filling the boxes in
    // OnInitDialog writes nothing. Broadcast is read at the moment of the click.
    connect(write_[n], &QCheckBox::clicked, this,
            [this, n](bool checked) { page_.WriteBit(n, checked, broadcast_->isChecked()); });
  }
  broadcast_ = Check(P::IDC_BROADCAST, QStringLiteral("Broadcast"), 15, 97, 80, 10);
  timer_ = new QTimer(this);
  timer_->setInterval(P::TIMER_MS);
  connect(timer_, &QTimer::timeout, this, &ControlPageView::OnTimer);
}

// The 48 bit boxes have help, "Broadcast" has none.
bool ControlPageView::HasHelp(uint32_t id) const { return id != P::IDC_BROADCAST; }

void ControlPageView::OnInitDialog() {
  uint16_t control = 0, inputs = 0;
  if (!page_.Read(control, inputs)) control = 0;
  for (int n = 0; n < 16; ++n) write_[n]->setChecked(control & (1u << n));
}

bool ControlPageView::OnSetActive() {
  timer_->start();
  return true;
}

bool ControlPageView::OnKillActive() {
  timer_->stop();
  return true;
}

void ControlPageView::OnTimer() {
  uint16_t control = 0, inputs = 0;
  // A failed read leaves the boxes as the last successful one set them.
  if (!page_.Read(control, inputs)) return;
  for (int n = 0; n < 16; ++n) {
    control_[n]->setChecked(control & (1u << n));
    inputs_[n]->setChecked(inputs & (1u << n));
  }
}
