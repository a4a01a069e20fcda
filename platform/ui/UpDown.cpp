/*
 * Turns arrow clicks into steps of a number, which a listener can veto before the field beside it
 * is rewritten. Both arrows and direct callers go through Step, so they share the enabled check,
 * the signal and the clamping.
 */
#include "UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qv::ui {

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* arrow : {up_, down_}) {
    arrow->setAutoRepeat(true);
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(up_);
  layout->addWidget(down_);
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDown::SetRange(int64_t minimum, int64_t maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

void UpDown::SetBuddy(QLineEdit* buddy, bool writesBuddy) {
  buddy_ = buddy;
  writesBuddy_ = writesBuddy;
}

void UpDown::Step(int direction) {
  if (!isEnabled()) return;
  // Reset before each signal, so a handler's refusal lasts for one step only.
  accepted_ = true;
  emit Stepped(direction);
  if (!accepted_ || !writesBuddy_ || buddy_ == nullptr) return;
  bool read = false;
  int64_t value = buddy_->text().trimmed().toLongLong(&read);
  // The step still applies to the substitute: with 0 to 100, an unreadable field becomes 1 on up
  // and 0 on down.
  if (!read) value = minimum_;
  // std::clamp needs ordered bounds, while SetRange also takes them reversed, as in 100 to 0.
  const int64_t low = std::min(minimum_, maximum_);
  const int64_t high = std::max(minimum_, maximum_);
  value = std::clamp<int64_t>(value + direction, low, high);
  buddy_->setText(QString::number(value));
}

}  // namespace qv::ui
