#pragma once

// An IPv4 address field: four fields of up to three digits with dots
// between. A value above 255 (or above the field's range) becomes the
// maximum as it is typed, and one below the field's range becomes the
// minimum when the field is left; typing a third digit, or "." in a
// field that is not blank, moves on to the next field. Text() gives "a.b.c.d" with blank fields as 0;
// IsBlank tells a blank field from a 0. Its text is also the Qt property
// "text", so that forms and tests reach it by name like any edit. UI thread
// only.

#include <QString>
#include <QWidget>
#include <array>

#include "QvExport.h"

class QLineEdit;

namespace qv::ui {

class QV_EXPORT IPAddressEdit : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY Changed)

 public:
  static constexpr int FIELD_COUNT = 4;

  explicit IPAddressEdit(QWidget* parent = nullptr);

  QString Text() const;
  // "a.b.c.d"; missing or unreadable parts leave their fields blank.
  void SetText(const QString& text);
  void Clear();
  // Field i (0-3): its value (a blank field reads 0), whether it is blank.
  int Field(int i) const;
  bool IsBlank(int i) const;
  // Puts the focus on field i, its text selected.
  void SetFieldFocus(int i);
  // The values field i (0-3) takes as the user types (0-255 by default).
  void SetFieldRange(int i, int minimum, int maximum);
  QLineEdit* FieldEdit(int i) const { return fields_[static_cast<size_t>(i)]; }

 signals:
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnEdited(int i);
  int IndexOf(const QObject* field) const;

  std::array<QLineEdit*, FIELD_COUNT> fields_{};
  std::array<int, FIELD_COUNT> minimum_{0, 0, 0, 0};
  std::array<int, FIELD_COUNT> maximum_{255, 255, 255, 255};
};

}  // namespace qv::ui
