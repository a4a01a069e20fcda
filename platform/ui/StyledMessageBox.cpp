#include "StyledMessageBox.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace qv::ui {

namespace {

QMessageBox::StandardButton StandardButtonFor(int result) {
  switch (result) {
    case MessageBoxStyle::IDCANCEL:
      return QMessageBox::Cancel;
    case MessageBoxStyle::IDABORT:
      return QMessageBox::Abort;
    case MessageBoxStyle::IDRETRY:
      return QMessageBox::Retry;
    case MessageBoxStyle::IDIGNORE:
      return QMessageBox::Ignore;
    case MessageBoxStyle::IDYES:
      return QMessageBox::Yes;
    case MessageBoxStyle::IDNO:
      return QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

QMessageBox::Icon QtIcon(MessageBoxStyle::Icon icon) {
  switch (icon) {
    case MessageBoxStyle::Icon::Stop:
      return QMessageBox::Critical;
    case MessageBoxStyle::Icon::Question:
      return QMessageBox::Question;
    case MessageBoxStyle::Icon::Exclamation:
      return QMessageBox::Warning;
    case MessageBoxStyle::Icon::Information:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

StyledMessageBox::StyledMessageBox(QWidget* owner, const QString& text, const QString& title, uint32_t style)
    : QMessageBox(owner), style_(style) {
  setText(text);
  setWindowTitle(title);
  setIcon(QtIcon(style_.GetIcon()));
  for (int result : style_.Buttons()) {
    QPushButton* button = addButton(StandardButtonFor(result));
    button->setProperty(RESULT_PROPERTY, result);
  }
  setDefaultButton(qobject_cast<QPushButton*>(ButtonFor(style_.DefaultResult())));
  // Without an explicit escape button Qt would pick one itself (the No of a
  // Yes/No box); the style decides instead.
  if (style_.EscapeResult() != 0) setEscapeButton(ButtonFor(style_.EscapeResult()));
  // A short text would leave the box narrower than its title, which the
  // window's frame then cuts: the box is at least as wide as the title plus
  // room for the frame's buttons.
  if (auto* grid = qobject_cast<QGridLayout*>(layout()); grid != nullptr && !title.isEmpty()) {
    const int width = QFontMetrics(font()).horizontalAdvance(title) + TITLE_FRAME_ROOM;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
}

QAbstractButton* StyledMessageBox::ButtonFor(int result) const {
  for (QAbstractButton* button : buttons()) {
    if (button->property(RESULT_PROPERTY).toInt() == result) return button;
  }
  return nullptr;
}

int StyledMessageBox::Result() const {
  QAbstractButton* button = clickedButton();
  return button != nullptr ? button->property(RESULT_PROPERTY).toInt() : 0;
}

// Escape and the close box press the style's escape button, or do nothing.
void StyledMessageBox::keyPressEvent(QKeyEvent* event) {
  if (!event->matches(QKeySequence::Cancel)) {
    QMessageBox::keyPressEvent(event);
    return;
  }
  event->accept();
  if (QAbstractButton* button = ButtonFor(style_.EscapeResult())) button->click();
}

void StyledMessageBox::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (QAbstractButton* button = ButtonFor(style_.EscapeResult())) button->click();
}

}  // namespace qv::ui
