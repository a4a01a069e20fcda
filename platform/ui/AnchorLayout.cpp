/*
 * Recomputes each control's rectangle on a dialog resize from the geometry and dialog size that
 * Add recorded. Since Place starts from that record and not from where the control is now,
 * rounding and clamping do not pile up over many resizes.
 */
#include "AnchorLayout.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace qv::ui {

namespace {

// How far an edge anchored to `anchor` moves when the dialog's extent along
// its axis changes by `growth`.
int Shift(AnchorLayout::Anchor anchor, int growth) {
  switch (anchor) {
    case AnchorLayout::Anchor::Right:
    case AnchorLayout::Anchor::Bottom:
      return growth;
    case AnchorLayout::Anchor::HorizontalCentre:
    case AnchorLayout::Anchor::VerticalCentre:
      // Halving truncates towards zero: a growth of 5 moves a centred edge by 2, one of -5 by -2.
      return growth / 2;
    default:
      return 0;
  }
}

}  // namespace

AnchorLayout::AnchorLayout(QWidget* dialog) : QObject(dialog), dialog_(dialog) { dialog->installEventFilter(this); }

void AnchorLayout::Add(QWidget* control, Anchors anchors) {
  entries_.push_back({control, control->geometry(), dialog_->size(), anchors});
}

QRect AnchorLayout::Place(const QRect& start, const QSize& startSize, const QSize& size, Anchors anchors) {
  const int dx = size.width() - startSize.width();
  const int dy = size.height() - startSize.height();
  const int left = start.left() + Shift(anchors.left, dx);
  const int top = start.top() + Shift(anchors.top, dy);
  // The far edge is x + width, one past QRect::right(). With x 10, width 80 and a dialog 60 wider,
  // Left and Right anchors give 90 + 60 - 10 = 140.
  const int width =
      anchors.right == Anchor::OwnSize ? start.width() : start.x() + start.width() + Shift(anchors.right, dx) - left;
  const int height =
      anchors.bottom == Anchor::OwnSize ? start.height() : start.y() + start.height() + Shift(anchors.bottom, dy) - top;
  return {left, top, std::max(width, 0), std::max(height, 0)};
}

void AnchorLayout::Apply() {
  for (const Entry& entry : entries_) {
    if (entry.control) entry.control->setGeometry(Place(entry.start, entry.startSize, dialog_->size(), entry.anchors));
  }
}

bool AnchorLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dialog_ && event->type() == QEvent::Resize) Apply();
  // Only watches: the dialog still handles its own resize.
  return false;
}

}  // namespace qv::ui
