#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "AdapterSelect.h"
#include "SelectionControls.h"
#include "DialogForm.h"

class Form;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The window of frmAdapterSelect: its controls under the names the dialog's
// code uses (grdMacIp, txtMacBox, cmdConfigure, ...), showing the state of
// its AdapterSelect and handing the operator's actions to it; the main
// window's icon. User-interface thread only.
class AdapterSelectView : public SelectionWindow {
  Q_OBJECT

 public:
  // `unloadLater` unloads the form once the current event is handled.
  AdapterSelectView(Form& form, std::function<void()> unloadLater);
  ~AdapterSelectView() override;

  AdapterSelect& Model() { return *m_model; }
  void Refresh() override;

 private:
  std::unique_ptr<AdapterSelect> m_model;
  bool m_refreshing = false;
  QGroupBox* m_frame;
  QLabel* m_installed;
  QTableWidget* m_grid;
  QWidget* m_commands;
  QLabel* m_configuredText;
  QLabel* m_configuredMac;
  QLabel* m_selectText;
  QLineEdit* m_macBox;
  QPushButton* m_configure;
  QPushButton* m_exit;
};

// frmAdapterSelect as a form of the registry.
class AdapterSelectForm : public DialogForm<AdapterSelectView, AdapterSelect> {
 public:
  AdapterSelectForm() : DialogForm("frmAdapterSelect") {}
};
