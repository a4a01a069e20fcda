/*
 * Moves single values between controls and fields, in the direction fixed when the object is made.
 * The steps for buttons, lists and text return at once after a failure; the numeric ones go
 * through exchange_ and add a range check with its message.
 */
#include "PageExchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

PageExchange::PageExchange(QWidget* page, const QString& title, bool save) : exchange_(page, title, save) {}

void PageExchange::Check(QAbstractButton* box, int32_t& value) {
  if (Failed()) return;
  if (Save()) {
    value = box->isChecked() ? 1 : 0;
  } else {
    box->setChecked(value != 0);
  }
}

// On reading, the position of the checked button in the group is the value, and -1 remains if none
// is checked. On showing, value 1 in a group of three checks the second button only.
void PageExchange::Radio(std::initializer_list<QAbstractButton*> group, int32_t& value) {
  if (Failed()) return;
  int32_t index = 0;
  if (Save()) {
    value = -1;
    for (QAbstractButton* button : group) {
      if (button->isChecked()) value = index;
      ++index;
    }
    return;
  }
  for (QAbstractButton* button : group) {
    button->setChecked(index++ == value);
  }
}

void PageExchange::Index(QComboBox* list, int32_t& index) {
  if (Failed()) return;
  if (Save()) {
    index = list->currentIndex();
  } else {
    list->setCurrentIndex(index);
  }
}

void PageExchange::Text(QLineEdit* field, std::string& text) {
  if (Failed()) return;
  if (Save()) {
    text = field->text().toStdString();
  } else {
    field->setText(QString::fromStdString(text));
  }
}

void PageExchange::Unsigned(QLineEdit* field, uint32_t& value) { exchange_.Unsigned(field, value); }

// Returns early when the text is no valid number, so the range is not tested on a value that was
// not read. Both limits are allowed values.
void PageExchange::Unsigned(QLineEdit* field, uint32_t& value, uint32_t minimum, uint32_t maximum) {
  if (!exchange_.Unsigned(field, value)) return;
  exchange_.Check(field, value >= minimum && value <= maximum,
                  QString::fromLatin1(RANGE_WHOLE).arg(minimum).arg(maximum));
}

void PageExchange::Signed(QLineEdit* field, int32_t& value, int32_t minimum, int32_t maximum) {
  if (!exchange_.Signed(field, value)) return;
  exchange_.Check(field, value >= minimum && value <= maximum,
                  QString::fromLatin1(RANGE_WHOLE).arg(minimum).arg(maximum));
}

// A NaN would fail both comparisons and so count as out of range.
void PageExchange::Double(QLineEdit* field, double& value, double minimum, double maximum) {
  if (!exchange_.Double(field, value)) return;
  exchange_.Check(field, value >= minimum && value <= maximum,
                  QString::fromLatin1(RANGE_NUMBER)
                      .arg(qv::ui::DataExchange::DoubleText(minimum), qv::ui::DataExchange::DoubleText(maximum)));
}

// A failure that came first keeps its message and focus.
void PageExchange::Fail(QWidget* field, const QString& message, const QString& caption) {
  if (Failed()) return;
  exchange_.Fail(field, message, caption);
}
