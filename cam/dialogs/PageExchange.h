#pragma once

// The data exchange of the configuration dialog's pages and editors: values
// between the controls and the page model's fields, read with the checks of
// the system's dialog framework and the page texts' range messages ("Enter a
// whole number between MIN and MAX.", "Enter a number between MIN and
// MAX."). The first failing check shows its message, puts the focus on its
// control and fails the exchange; later steps do nothing. One object per
// exchange; UI thread only.

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "DataExchange.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QWidget;

class PageExchange {
 public:
  static constexpr const char* RANGE_WHOLE = "Enter a whole number between %1 and %2.";
  static constexpr const char* RANGE_NUMBER = "Enter a number between %1 and %2.";

  // `save`: read the controls into the fields; else show the fields.
  PageExchange(QWidget* page, const QString& title, bool save);

  bool Save() const { return exchange_.SaveAndValidate(); }
  bool Failed() const { return exchange_.Failed(); }
  bool Ok() const { return !exchange_.Failed(); }

  void Check(QAbstractButton* box, int32_t& value);
  // A group of radio buttons: the index of the checked one, -1 for none.
  void Radio(std::initializer_list<QAbstractButton*> group, int32_t& value);
  // The selected index of a list, -1 for none.
  void Index(QComboBox* list, int32_t& index);
  void Text(QLineEdit* field, std::string& text);
  // Numbers with a range check on reading.
  void Unsigned(QLineEdit* field, uint32_t& value, uint32_t minimum, uint32_t maximum);
  void Unsigned(QLineEdit* field, uint32_t& value);
  void Signed(QLineEdit* field, int32_t& value, int32_t minimum, int32_t maximum);
  void Double(QLineEdit* field, double& value, double minimum, double maximum);

  // A check of the page's own: fails with `message` in a box captioned
  // `caption`.
  void Fail(QWidget* field, const QString& message, const QString& caption);

 private:
  qv::ui::DataExchange exchange_;
};
