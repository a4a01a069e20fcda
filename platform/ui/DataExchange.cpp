/*
 * Runs one exchange between fields and values in a direction fixed at construction: values become
 * text in the fields, or the text is parsed back. The exchange steps look at failed_ first, and a
 * bad field goes through Fail, which sets it, so the steps after a failure show no further message
 * and leave their values alone. A range check is given the value already read, so it has to follow
 * the step that reads it. The static parsers write their result only on success.
 */
#include "DataExchange.h"

#include <QLineEdit>
#include <charconv>
#include <cmath>
#include <limits>

#include "MessageBoxStyle.h"
#include "UiServices.h"

namespace qv::ui {

DataExchange::DataExchange(QWidget* form, QString title, bool saveAndValidate)
    : form_(form), title_(std::move(title)), saveAndValidate_(saveAndValidate) {}

bool DataExchange::ParseUnsigned(const QString& text, uint32_t& value) {
  QString digits = text.trimmed();
  if (digits.startsWith(QLatin1Char('+'))) digits.remove(0, 1);
  if (digits.isEmpty()) return false;
  uint64_t number = 0;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    number = number * 10 + static_cast<uint64_t>(c.unicode() - '0');
    // Checking after each digit stops the loop long before 64 bits could overflow: "4294967296"
    // fails on its last digit, while leading zeros do no harm.
    if (number > std::numeric_limits<uint32_t>::max()) return false;
  }
  value = static_cast<uint32_t>(number);
  return true;
}

bool DataExchange::Unsigned(QLineEdit* field, uint32_t& value) {
  if (failed_) return false;
  if (!saveAndValidate_) {
    field->setText(QString::number(value));
    return true;
  }
  uint32_t read = 0;
  if (!ParseUnsigned(field->text(), read)) {
    Fail(field, QString::fromLatin1(PARSE_UNSIGNED));
    return false;
  }
  value = read;
  return true;
}

bool DataExchange::MinMaxUnsigned(QLineEdit* field, uint32_t value, uint32_t min, uint32_t max) {
  if (failed_) return false;
  // When the values are being shown, the range is not checked, so a value outside it still appears
  // in its field.
  if (!saveAndValidate_ || (value >= min && value <= max)) return true;
  Fail(field, QString::fromLatin1(INTEGER_RANGE).arg(min).arg(max));
  return false;
}

bool DataExchange::MinMaxDouble(QLineEdit* field, double value, double min, double max) {
  return Check(field, value >= min && value <= max,
               QString::fromLatin1(NUMBER_RANGE).arg(DoubleText(min), DoubleText(max)));
}

bool DataExchange::ParseSigned(const QString& text, int32_t& value) {
  QString digits = text.trimmed();
  bool negative = false;
  if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
    negative = digits.startsWith(QLatin1Char('-'));
    digits.remove(0, 1);
  }
  if (digits.isEmpty()) return false;
  int64_t number = 0;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    number = number * 10 + static_cast<int64_t>(c.unicode() - '0');
    // One more than the largest int32_t passes here because the sign is applied later:
    // "-2147483648" collects 2147483648 and fits once negated, while the same digits without the
    // minus are refused after the loop.
    if (number > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
  }
  if (negative) number = -number;
  if (number > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(number);
  return true;
}

// Locale-free: a decimal point, whatever the process locale.
bool DataExchange::ParseDouble(const QString& text, double& value) {
  QByteArray bytes = text.trimmed().toLatin1();
  // std::from_chars accepts a leading minus but no plus, so the plus is taken off first.
  if (bytes.startsWith('+')) bytes.remove(0, 1);
  if (bytes.isEmpty()) return false;
  double read = 0;
  const char* end = bytes.constData() + bytes.size();
  const auto [last, error] = std::from_chars(bytes.constData(), end, read);
  // Comparing last with end refuses "12abc", where the parser stops after 12; isfinite refuses
  // "inf" and "nan", which from_chars reads as numbers.
  if (error != std::errc() || last != end || !std::isfinite(read)) return false;
  value = read;
  return true;
}

// Fifteen digits show 0.1 as "0.1", where 17 would give 0.10000000000000001; a value shown and
// read back can therefore differ in its last bits.
QString DataExchange::DoubleText(double value) { return QString::asprintf("%.15g", value); }

bool DataExchange::Signed(QLineEdit* field, int32_t& value) {
  if (failed_) return false;
  if (!saveAndValidate_) {
    field->setText(QString::number(value));
    return true;
  }
  int32_t read = 0;
  if (!ParseSigned(field->text(), read)) {
    Fail(field, QString::fromLatin1(PARSE_SIGNED));
    return false;
  }
  value = read;
  return true;
}

bool DataExchange::Double(QLineEdit* field, double& value) {
  if (failed_) return false;
  if (!saveAndValidate_) {
    field->setText(DoubleText(value));
    return true;
  }
  double read = 0;
  if (!ParseDouble(field->text(), read)) {
    Fail(field, QString::fromLatin1(PARSE_DOUBLE));
    return false;
  }
  value = read;
  return true;
}

bool DataExchange::Check(QWidget* field, bool inRange, const QString& message) {
  if (failed_) return false;
  if (!saveAndValidate_ || inRange) return true;
  Fail(field, message);
  return false;
}

void DataExchange::Fail(QWidget* field, const QString& message) { Fail(field, message, title_); }

void DataExchange::Fail(QWidget* field, const QString& message, const QString& title) {
  // Set before the box opens, so that a step run while the box is up already finds the exchange
  // failed.
  failed_ = true;
  Ui().MessageBox(form_, message, title, MessageBoxStyle::MB_ICONEXCLAMATION | MessageBoxStyle::MB_OK);
  // A null field is allowed: the message is shown and the exchange fails, but the focus stays
  // where it is.
  if (field == nullptr) return;
  field->setFocus(Qt::OtherFocusReason);
  // With the rejected text selected, the next typing replaces it.
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

}  // namespace qv::ui
