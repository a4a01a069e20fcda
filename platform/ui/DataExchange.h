#pragma once

// Moves values between a dialog's fields and its members, checking them on
// the way in as the dialog framework of the system did: a value that does
// not read or is out of range shows the framework's message in an
// exclamation box (through Ui().MessageBox, with the owner's title), puts the
// focus back on the field and fails the exchange; later steps of a failed
// exchange do nothing. One object per exchange; UI thread only.
//
// Checks for other kinds of value (signed and floating-point numbers, ...)
// are added here by the dialogs that need them, with the framework's texts.

#include <QString>
#include <cstdint>

#include "QvExport.h"

class QLineEdit;
class QWidget;

namespace qv::ui {

class QV_EXPORT DataExchange {
 public:
  static constexpr const char* PARSE_UNSIGNED = "Please enter a positive integer.";
  static constexpr const char* PARSE_SIGNED = "Please enter an integer.";
  static constexpr const char* PARSE_DOUBLE = "Please enter a number.";
  static constexpr const char* INTEGER_RANGE = "Please enter an integer between %1 and %2.";
  static constexpr const char* NUMBER_RANGE = "Please enter a number between %1 and %2.";

  // `saveAndValidate`: true reads the fields into the values, false shows
  // the values in the fields. `title`: the message boxes' title.
  DataExchange(QWidget* form, QString title, bool saveAndValidate);

  bool SaveAndValidate() const { return saveAndValidate_; }
  bool Failed() const { return failed_; }

  // An unsigned number: digits (a leading "+" allowed) with blanks around,
  // that fit 32 bits.
  bool Unsigned(QLineEdit* field, uint32_t& value);
  // The range check of a value read from `field` (only when reading).
  bool MinMaxUnsigned(QLineEdit* field, uint32_t value, uint32_t min, uint32_t max);
  // A signed number: an optional sign and digits with blanks around, that
  // fit 32 bits.
  bool Signed(QLineEdit* field, int32_t& value);
  // A floating-point number in C notation with blanks around; shown with 15
  // significant digits.
  bool Double(QLineEdit* field, double& value);
  // The range check of a floating-point value read from `field` (only when
  // reading); the bounds are shown as DoubleText gives them.
  bool MinMaxDouble(QLineEdit* field, double value, double min, double max);
  // Fails the exchange with `message` when reading and `inRange` is false.
  bool Check(QWidget* field, bool inRange, const QString& message);

  // Shows `message`, puts the focus on `field` and fails the exchange; the
  // box has the exchange's title unless `title` is given.
  void Fail(QWidget* field, const QString& message);
  void Fail(QWidget* field, const QString& message, const QString& title);

  static bool ParseUnsigned(const QString& text, uint32_t& value);
  static bool ParseSigned(const QString& text, int32_t& value);
  static bool ParseDouble(const QString& text, double& value);
  static QString DoubleText(double value);

 private:
  QWidget* form_;
  QString title_;
  bool saveAndValidate_;
  bool failed_ = false;
};

}  // namespace qv::ui
