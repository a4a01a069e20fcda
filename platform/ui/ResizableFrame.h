#pragma once

// Makes a dialog resizable by its frame: a size grip in the lower right
// corner (hidden while the dialog is maximised) and a smallest frame size the
// user can drag it to. The frame's margins are known once the dialog has its
// window, so the smallest client size is worked out again whenever it is
// shown. Owned by the dialog; UI thread only.

#include <QObject>
#include <QSize>

#include "QvExport.h"

class QDialog;
class QWidget;

namespace qv::ui {

class QV_EXPORT ResizableFrame : public QObject {
  Q_OBJECT

 public:
  ResizableFrame(QDialog* dialog, QSize minimumFrame);

  QSize MinimumFrame() const { return minimumFrame_; }

  // The size of the window's frame around its client area (0 x 0 before the
  // window exists).
  static QSize FrameMargins(const QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateMinimum();

  QDialog* dialog_;
  QSize minimumFrame_;
};

}  // namespace qv::ui
