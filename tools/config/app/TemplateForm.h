#pragma once

// Builds a page's or dialog's controls from its template: positions and sizes
// in dialog units of "MS Sans Serif" 8, each control named by its id ("1001")
// so that code and tests find it by name. A control of id 0 stays unnamed.
// Plain helper over the form it fills; UI thread only.

#include <QString>
#include <QStringList>

#include "DialogUnits.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTreeWidget;
class QWidget;

namespace qv::ui {
class IPAddressEdit;
class UpDown;
}  // namespace qv::ui

namespace tavrel {

class TemplateForm {
 public:
  // Sets the form's font to the template's and, when width and height are
  // given, its fixed size in dialog units.
  explicit TemplateForm(QWidget* form, int width = 0, int height = 0);

  static QFont Font();
  const qv::ui::DialogUnits& Units() const { return units_; }
  QWidget* Form() const { return form_; }

  QLabel* Label(int id, const QString& text, int x, int y, int w, int h = 8);
  QGroupBox* Group(const QString& text, int x, int y, int w, int h);
  QPushButton* Button(int id, const QString& text, int x, int y, int w, int h = 14);
  QCheckBox* Check(int id, const QString& text, int x, int y, int w, int h = 10);
  QRadioButton* Radio(int id, const QString& text, int x, int y, int w, int h = 10);
  QComboBox* DropList(int id, const QStringList& items, int x, int y, int w, int h = 12);
  QLineEdit* Edit(int id, int x, int y, int w, int h = 12);
  QLineEdit* ReadOnlyEdit(int id, int x, int y, int w, int h = 12);
  // An edit that takes digits only.
  QLineEdit* NumberEdit(int id, int x, int y, int w, int h = 12);
  qv::ui::IPAddressEdit* IpAddress(int id, int x, int y, int w, int h = 12);
  // An up-down at the right of `buddy`; with `writesBuddy` it moves the
  // buddy's number itself.
  qv::ui::UpDown* UpDownFor(int id, QLineEdit* buddy, bool writesBuddy);
  QSlider* Slider(int id, int x, int y, int w, int h);
  QProgressBar* Progress(int id, int x, int y, int w, int h);
  QTreeWidget* ListView(int id, int x, int y, int w, int h);

  // Names the control and places it.
  void Place(QWidget* control, int id, int x, int y, int w, int h) const;

 private:
  QWidget* form_;
  qv::ui::DialogUnits units_;
};

}  // namespace tavrel
