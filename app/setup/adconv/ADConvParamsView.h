#pragma once

#include <functional>
#include <memory>

#include "ADConvParamsDialog.h"
#include "DialogForm.h"
#include "ServiceFormView.h"

class Form;

// The window of frmADConvParams: its controls by name. User-interface
// thread only.
class ADConvParamsView : public ServiceFormView {
  Q_OBJECT

 public:
  ADConvParamsView(Form& form, std::function<void()> unloadLater);
  ~ADConvParamsView() override;
  ADConvParamsDialog& Model() { return *m_model; }

 protected:
  int32_t FormWidth() const override { return ADConvParamsDialog::FORM_WIDTH; }
  int32_t FormHeight() const override { return ADConvParamsDialog::FORM_HEIGHT; }

 private:
  std::unique_ptr<ADConvParamsDialog> m_model;
};

// frmADConvParams as a form of the registry.
class ADConvParamsForm : public DialogForm<ADConvParamsView, ADConvParamsDialog> {
 public:
  ADConvParamsForm() : DialogForm("frmADConvParams") {}
};
