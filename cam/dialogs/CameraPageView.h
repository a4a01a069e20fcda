#pragma once

// The view of one page of the camera's configuration dialog: a property
// page of the dialog framework over the page's model. It builds its
// controls from the page's template in dialog units of "MS Sans Serif" 8,
// names each control by its id ("1014") and gives it its help id (0x80000000
// + template x 65536 + id; an up-down takes its edit's). The model's modified
// mark reaches the sheet's Apply button through the view. While the page
// applies, the model's sheet knows whether OK or Apply started it. UI thread
// only.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "CameraDialogEntry.h"
#include "DialogUnits.h"
#include "PropertyPage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QvPropertyPage;

namespace qv::ui {
class UpDown;
}

class CameraPageView : public qv::ui::PropertyPage {
  Q_OBJECT

 public:
  CameraPageView(QvPropertyPage& model, const CameraDialogContext& context, int heightUnits);
  ~CameraPageView() override;

  QvPropertyPage& Model() const { return model_; }
  // The title of the library's boxes.
  QString Title() const;

  // The template font and its dialog units.
  static QFont TemplateFont();

 protected:
  bool OnApply() override;
  // Leaving the page validates its controls.
  bool OnKillActive() override;
  // OK and Apply of the page; true when the page applied.
  virtual bool Apply() { return true; }
  // The data exchange of the page: the fields into the controls, or (save)
  // the controls into the fields with their checks. While the fields go
  // into the controls, Filling() is true and changes mark nothing.
  virtual bool Exchange(bool save);
  bool Filling() const { return filling_ > 0; }
  // Runs `fill` with Filling() true.
  template <typename Body>
  void Fill(Body fill) {
    ++filling_;
    fill();
    --filling_;
  }

  const qv::ui::DialogUnits& Units() const { return units_; }
  const CameraDialogContext& Context() const { return context_; }

  // Controls at x, y, width, height in dialog units; id 0 makes an unnamed
  // control without help.
  QCheckBox* Check(uint32_t id, const QString& text, int x, int y, int w, int h);
  QRadioButton* Radio(uint32_t id, const QString& text, int x, int y, int w, int h);
  QComboBox* DropList(uint32_t id, const QStringList& items, int x, int y, int w, int h = 12);
  QLineEdit* Edit(uint32_t id, int x, int y, int w, int h = 12);
  QLineEdit* ReadOnlyEdit(uint32_t id, int x, int y, int w, int h = 12);
  QLabel* Label(uint32_t id, const QString& text, int x, int y, int w, int h = 8);
  QGroupBox* Group(const QString& text, int x, int y, int w, int h);
  QPushButton* Button(uint32_t id, const QString& text, int x, int y, int w, int h = 14);
  QListWidget* List(uint32_t id, int x, int y, int w, int h);
  QPlainTextEdit* MultiLine(uint32_t id, int x, int y, int w, int h);
  // An up-down at the right of `buddy`; it writes the buddy when asked to.
  // Its help id is its buddy's unless `helpId` names another.
  qv::ui::UpDown* UpDownFor(uint32_t id, QLineEdit* buddy, uint32_t buddyId, bool writesBuddy, uint32_t helpId = 0);
  // Whether a control of the page has a help id (all of them unless a page
  // says otherwise).
  virtual bool HasHelp(uint32_t id) const;
  // Names a control by its id and gives it the help id of `helpId`.
  void Place(QWidget* control, uint32_t id, uint32_t helpId, int x, int y, int w, int h);

 private:
  QvPropertyPage& model_;
  CameraDialogContext context_;
  qv::ui::DialogUnits units_;
  int filling_ = 0;
};
