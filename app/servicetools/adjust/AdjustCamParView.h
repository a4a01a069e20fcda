#pragma once

#include <functional>
#include <memory>

#include "AdjustCamPar.h"
#include "DialogForm.h"
#include "ServiceFormView.h"

class Form;

// The window of the adjustment form frmAdjustCamPar ("Adjust Parameters and
// Test"): its controls by name, the register sliders the common slider.
// User-interface thread only.
class AdjustCamParView : public ServiceFormView {
  Q_OBJECT

 public:
  AdjustCamParView(Form& form, std::function<void()> unloadLater);
  ~AdjustCamParView() override;

  AdjustCamPar& Model() { return *m_model; }

 protected:
  int32_t FormWidth() const override { return AdjustCamPar::kFormWidth; }
  int32_t FormHeight() const override { return AdjustCamPar::kFormHeight; }
  // A double click on a counter label of the link test; the focus of the
  // time-stamp check's limit box.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<AdjustCamPar> m_model;
};

// frmAdjustCamPar as a form of the registry.
class AdjustCamParForm : public DialogForm<AdjustCamParView, AdjustCamPar> {
 public:
  AdjustCamParForm() : DialogForm("frmAdjustCamPar") {}
};
