#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "AdapterSelect.h"
#include "DialogForm.h"
#include "MacListWindow.h"

class Form;
class QPushButton;

// The window of frmAdapterSelect: its controls under the names the dialog's
// code uses (grdMacIp, txtMacBox, cmdConfigure, ...), showing the state of
// its AdapterSelect and handing the operator's actions to it; the main
// window's icon. User-interface thread only.
class AdapterSelectView : public MacListWindow<AdapterSelect> {
  Q_OBJECT

 public:
  // `unloadLater` unloads the form once the current event is handled.
  AdapterSelectView(Form& form, std::function<void()> unloadLater);
  ~AdapterSelectView() override;

  void ShowState() override;
  QSize FormSize() const override;

 private:
  QPushButton* m_configure;
};

// frmAdapterSelect as a form of the registry.
class AdapterSelectForm : public DialogForm<AdapterSelectView, AdapterSelect> {
 public:
  AdapterSelectForm() : DialogForm("frmAdapterSelect") {}
};
