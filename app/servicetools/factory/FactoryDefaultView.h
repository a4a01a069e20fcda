#pragma once

#include <functional>
#include <memory>

#include "FactoryDefault.h"
#include "DialogForm.h"
#include "ServiceFormView.h"

class Form;

// The window of frmFactoryDefault: its controls by name and the progress
// bar. User-interface thread only.
class FactoryDefaultView : public ServiceFormView {
  Q_OBJECT

 public:
  FactoryDefaultView(Form& form, std::function<void()> unloadLater);
  ~FactoryDefaultView() override;
  FactoryDefault& Model() { return *m_model; }

 protected:
  int32_t FormWidth() const override { return FactoryDefault::FORM_WIDTH; }
  int32_t FormHeight() const override { return FactoryDefault::FORM_HEIGHT; }

 private:
  std::unique_ptr<FactoryDefault> m_model;
};

// frmFactoryDefault as a form of the registry.
class FactoryDefaultForm : public DialogForm<FactoryDefaultView, FactoryDefault> {
 public:
  FactoryDefaultForm() : DialogForm("frmFactoryDefault") {}
};
