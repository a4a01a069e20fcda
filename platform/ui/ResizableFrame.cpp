/*
 * Turns a minimum size given for the whole frame into the client minimum that Qt expects, and
 * works it out again through an event filter when the dialog is shown or its native window
 * changes.
 */
#include "ResizableFrame.h"

#include <QDialog>
#include <QEvent>
#include <QWindow>

namespace qv::ui {

ResizableFrame::ResizableFrame(QDialog* dialog, QSize minimumFrame)
    : QObject(dialog), dialog_(dialog), minimumFrame_(minimumFrame) {
  dialog->setSizeGripEnabled(true);
  dialog->installEventFilter(this);
  UpdateMinimum();
}

QSize ResizableFrame::FrameMargins(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  if (handle == nullptr) return {0, 0};
  const QMargins m = handle->frameMargins();
  return {m.left() + m.right(), m.top() + m.bottom()};
}

// A 400 x 300 frame with margins totalling 16 x 39 gives a client minimum of 384 x 261.
void ResizableFrame::UpdateMinimum() { dialog_->setMinimumSize(minimumFrame_ - FrameMargins(dialog_)); }

bool ResizableFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dialog_ && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)) UpdateMinimum();
  return false;
}

}  // namespace qv::ui
