/*
 * Builds an address from four line edits that share one digits-only validator and keeps no copy of
 * the value: Text and Field read the edits each time. Typing goes through OnEdited, which caps the
 * number and moves on after a third digit; key presses and loss of focus come through eventFilter,
 * which handles the dot and raises a number below the minimum. SetText writes the edits directly
 * and caps at 255 only, not at the limits from SetFieldRange.
 */
#include "IPAddressEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace qv::ui {

namespace {
constexpr int FIELD_MAX = 255;
}

IPAddressEdit::IPAddressEdit(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
  for (int i = 0; i < FIELD_COUNT; ++i) {
    if (i > 0) layout->addWidget(new QLabel(QStringLiteral("."), this));
    auto* field = new QLineEdit(this);
    field->setMaxLength(3);
    field->setValidator(validator);
    field->setAlignment(Qt::AlignCenter);
    field->installEventFilter(this);
    // textEdited fires for the user's edits only, so the setText calls made in this class do not
    // lead back into OnEdited.
    connect(field, &QLineEdit::textEdited, this, [this, i] { OnEdited(i); });
    layout->addWidget(field, 1);
    fields_[static_cast<size_t>(i)] = field;
  }
  setFocusProxy(fields_[0]);
}

QString IPAddressEdit::Text() const {
  QStringList parts;
  for (int i = 0; i < FIELD_COUNT; ++i) parts << QString::number(Field(i));
  return parts.join(QLatin1Char('.'));
}

void IPAddressEdit::SetText(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char('.'));
  for (int i = 0; i < FIELD_COUNT; ++i) {
    // "10.300.x" gives 10, 255, blank, blank: 300 is capped, x does not parse and the fourth part
    // is missing.
    QString value;
    if (i < parts.size()) {
      bool ok = false;
      const int number = parts[i].trimmed().toInt(&ok);
      if (ok && number >= 0) value = QString::number(std::min(number, FIELD_MAX));
    }
    fields_[static_cast<size_t>(i)]->setText(value);
  }
  emit Changed();
}

void IPAddressEdit::Clear() { SetText(QString()); }

int IPAddressEdit::Field(int i) const { return IsBlank(i) ? 0 : fields_[static_cast<size_t>(i)]->text().toInt(); }

bool IPAddressEdit::IsBlank(int i) const { return fields_[static_cast<size_t>(i)]->text().isEmpty(); }

void IPAddressEdit::SetFieldFocus(int i) {
  if (i < 0 || i >= FIELD_COUNT) return;
  QLineEdit* field = fields_[static_cast<size_t>(i)];
  field->setFocus(Qt::OtherFocusReason);
  field->selectAll();
}

int IPAddressEdit::IndexOf(const QObject* field) const {
  for (int i = 0; i < FIELD_COUNT; ++i) {
    if (fields_[static_cast<size_t>(i)] == field) return i;
  }
  return -1;
}

void IPAddressEdit::SetFieldRange(int i, int minimum, int maximum) {
  if (i < 0 || i >= FIELD_COUNT) return;
  minimum_[static_cast<size_t>(i)] = std::clamp(minimum, 0, FIELD_MAX);
  // The new minimum is the lower bound here, so the range cannot become inverted: 200 and 100 give
  // 200 to 200.
  maximum_[static_cast<size_t>(i)] = std::clamp(maximum, minimum_[static_cast<size_t>(i)], FIELD_MAX);
}

void IPAddressEdit::OnEdited(int i) {
  QLineEdit* field = fields_[static_cast<size_t>(i)];
  const int maximum = maximum_[static_cast<size_t>(i)];
  if (!field->text().isEmpty() && field->text().toInt() > maximum) field->setText(QString::number(maximum));
  emit Changed();
  // With a maximum of 223, typing 250 leaves 223 with the cursor at its end, so the focus still
  // moves on. From the last field, index 4 is ignored by SetFieldFocus.
  if (field->text().size() == 3 && field->cursorPosition() == 3) SetFieldFocus(i + 1);
}

bool IPAddressEdit::eventFilter(QObject* watched, QEvent* event) {
  const int i = IndexOf(watched);
  if (i < 0) return false;
  if (event->type() == QEvent::FocusOut) {
    QLineEdit* field = fields_[static_cast<size_t>(i)];
    const int minimum = minimum_[static_cast<size_t>(i)];
    // The minimum is applied only on leaving, because the first digit of a valid number, such as
    // the 1 of 192, may itself be below it.
    if (!IsBlank(i) && field->text().toInt() < minimum) {
      field->setText(QString::number(minimum));
      emit Changed();
    }
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Period) {
    // A field just entered (after three digits) takes the dot as read.
    if (!IsBlank(i)) SetFieldFocus(i + 1);
    return true;
  }
  return false;
}

}  // namespace qv::ui
