#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "CameraSelect.h"
#include "DialogForm.h"
#include "MacListWindow.h"

class Form;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The window of frmCameraSelect: its controls under the names the dialog's
// code uses (grdMacIp, txtMacBox, cmdSelect, tmrProgress, ...), showing the
// state of its CameraSelect and handing the operator's actions and the
// timer's ticks to it. A run-time failure of a handler is shown in a message
// box. User-interface thread only.
class CameraSelectView : public MacListWindow<CameraSelect> {
  Q_OBJECT

 public:
  // `unloadLater` unloads the form once the current event is handled.
  CameraSelectView(Form& form, std::function<void()> unloadLater);
  ~CameraSelectView() override;

  void ShowState() override;
  QSize FormSize() const override;

 private:
  QLineEdit* m_description;
  QPushButton* m_scan;
  QPushButton* m_setName;
  QPushButton* m_select;
  QLabel* m_info;
  QProgressBar* m_progress;
  QTimer* m_timer;
};

// frmCameraSelect as a form of the registry.
class CameraSelectForm : public DialogForm<CameraSelectView, CameraSelect> {
 public:
  CameraSelectForm() : DialogForm("frmCameraSelect") {}
};
