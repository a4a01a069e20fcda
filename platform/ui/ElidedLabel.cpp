/*
 * Draws the label's text itself, shortened to the width of the contents rectangle, while QLabel
 * keeps the whole text. Painting and resizing both refresh the tool tip, so it follows changes of
 * text and of width.
 */
#include "ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace qv::ui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
}

QString ElidedLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::UpdateToolTip() {
  const QString tip = ShownText() == text() ? QString() : text();
  // Runs on each paint, so the tip is set only when it differs.
  if (toolTip() != tip) setToolTip(tip);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  // A setText repaints the label: the tool tip follows the text here.
  UpdateToolTip();
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), option.palette, isEnabled(),
                        ShownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  UpdateToolTip();
}

}  // namespace qv::ui
