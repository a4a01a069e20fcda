#pragma once

// A one-line label whose text is cut with "..." where it does not fit, and
// then carries the whole text as its tool tip; text() is always the whole
// text. UI thread only.

#include <QLabel>

#include "QvExport.h"

namespace qv::ui {

class QV_EXPORT ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  // The text as it is drawn at the label's width.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The tool tip: the whole text while it is cut, else none.
  void UpdateToolTip();
};

}  // namespace qv::ui
