#pragma once

// An up-down control (two arrows) beside a number field, as the dialog
// templates of the system place them. The up arrow steps up, the down arrow
// down. A control that writes its buddy field reads the field's number, moves
// it one step within its range and writes it back (a field that holds no
// number counts as the range's minimum); either way Stepped tells the
// direction (+1 up, -1 down) first, and a handler may change the step
// (SetAccepted(false) leaves the field alone). Step() acts as a click.
// UI thread only.

#include <QWidget>
#include <cstdint>

#include "QvExport.h"

class QLineEdit;
class QToolButton;

namespace qv::ui {

class QV_EXPORT UpDown : public QWidget {
  Q_OBJECT

 public:
  explicit UpDown(QWidget* parent = nullptr);

  void SetRange(int64_t minimum, int64_t maximum);
  int64_t Minimum() const { return minimum_; }
  int64_t Maximum() const { return maximum_; }
  // The field beside it; with `writesBuddy` the control writes the field.
  void SetBuddy(QLineEdit* buddy, bool writesBuddy);
  QLineEdit* Buddy() const { return buddy_; }

  // A click on an arrow: +1 up, -1 down.
  void Step(int direction);
  // Inside a Stepped handler: whether the control goes on and writes its
  // buddy.
  void SetAccepted(bool accepted) { accepted_ = accepted; }

 signals:
  void Stepped(int direction);

 private:
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QLineEdit* buddy_ = nullptr;
  bool writesBuddy_ = false;
  bool accepted_ = true;
  int64_t minimum_ = 0;
  int64_t maximum_ = 100;
};

}  // namespace qv::ui
