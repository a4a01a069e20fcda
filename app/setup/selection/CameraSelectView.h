#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "CameraSelect.h"
#include "SelectionControls.h"
#include "DialogForm.h"

class Form;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

// The window of frmCameraSelect: its controls under the names the dialog's
// code uses (grdMacIp, txtMacBox, cmdSelect, tmrProgress, ...), showing the
// state of its CameraSelect and handing the operator's actions and the
// timer's ticks to it. A run-time failure of a handler is shown in a message
// box. User-interface thread only.
class CameraSelectView : public SelectionWindow {
  Q_OBJECT

 public:
  // `unloadLater` unloads the form once the current event is handled.
  CameraSelectView(Form& form, std::function<void()> unloadLater);
  ~CameraSelectView() override;

  CameraSelect& Model() { return *m_model; }
  void Refresh() override;

 private:
  std::unique_ptr<CameraSelect> m_model;
  bool m_refreshing = false;
  QGroupBox* m_frame;
  QLabel* m_installed;
  QTableWidget* m_grid;
  QWidget* m_commands;
  QLabel* m_configuredText;
  QLabel* m_configuredMac;
  QLabel* m_selectText;
  QLineEdit* m_macBox;
  QLineEdit* m_description;
  QPushButton* m_scan;
  QPushButton* m_setName;
  QPushButton* m_select;
  QPushButton* m_exit;
  QLabel* m_info;
  QProgressBar* m_progress;
  QTimer* m_timer;
};

// frmCameraSelect as a form of the registry.
class CameraSelectForm : public DialogForm<CameraSelectView, CameraSelect> {
 public:
  CameraSelectForm() : DialogForm("frmCameraSelect") {}
};
