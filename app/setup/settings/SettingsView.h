#pragma once

#include <functional>
#include <memory>

#include "SettingsDialog.h"
#include "DialogForm.h"
#include "ServiceFormView.h"

class Form;

// The window of frmSettings: its controls by name. User-interface
// thread only.
class SettingsView : public ServiceFormView {
  Q_OBJECT

 public:
  SettingsView(Form& form, std::function<void()> unloadLater);
  ~SettingsView() override;
  SettingsDialog& Model() { return *m_model; }

 protected:
  int32_t FormWidth() const override { return SettingsDialog::FORM_WIDTH; }
  int32_t FormHeight() const override { return SettingsDialog::FORM_HEIGHT; }

 private:
  std::unique_ptr<SettingsDialog> m_model;
};

// frmSettings as a form of the registry.
class SettingsForm : public DialogForm<SettingsView, SettingsDialog> {
 public:
  SettingsForm() : DialogForm("frmSettings") {}
};
