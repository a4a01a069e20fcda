/*
 * Gives the about dialog its window and its place among the registered forms. AboutForm also
 * receives temperature updates and passes them to the dialog.
 */
#pragma once

#include <functional>
#include <memory>

#include "AboutDialog.h"
#include "DialogForm.h"
#include "ServiceFormView.h"

class Form;

// The window of frmAbout: its controls by name. User-interface thread only.
class AboutView : public ServiceFormView {
  Q_OBJECT

 public:
  AboutView(Form& form, std::function<void()> unloadLater);
  ~AboutView() override;
  AboutDialog& Model() { return *m_model; }

 protected:
  int32_t FormWidth() const override { return AboutDialog::FORM_WIDTH; }
  int32_t FormHeight() const override { return AboutDialog::FORM_HEIGHT; }

 private:
  // The view owns the dialog, so a reference from Model() must not outlive the view.
  std::unique_ptr<AboutDialog> m_model;
};

// frmAbout as a form of the registry.
class AboutForm : public DialogForm<AboutView, AboutDialog>, public AboutTemperatureLines {
 public:
  AboutForm() : DialogForm("frmAbout") {}
  void SetAboutTemperature(const std::string& caption, uint32_t foreColor) override {
    // Model() may return null, in which case the update is dropped. Form_Load requests the
    // temperature afresh.
    if (AboutDialog* dialog = Model()) dialog->SetTemperature(caption, foreColor);
  }
  void SetAboutTemperatureVisible(bool visible) override {
    if (AboutDialog* dialog = Model()) dialog->SetTemperatureVisible(visible);
  }
};
