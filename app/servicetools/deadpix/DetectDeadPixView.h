#pragma once

#include <functional>
#include <memory>

#include "DetectDeadPix.h"
#include "DialogForm.h"
#include "ServiceFormView.h"

class Form;

// The window of the dead-pixel form frmDetectDeadPix: its controls by name,
// the wait timer ticking while the code enables it. The close box asks the
// code first (a running detection or transmission refuses it).
// User-interface thread only.
class DetectDeadPixView : public ServiceFormView {
  Q_OBJECT

 public:
  DetectDeadPixView(Form& form, std::function<void()> unloadLater);
  ~DetectDeadPixView() override;

  DetectDeadPix& Model() { return *m_model; }

 protected:
  int32_t FormWidth() const override { return DetectDeadPix::kFormWidth; }
  int32_t FormHeight() const override { return m_model->FormHeight(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<DetectDeadPix> m_model;
};

// frmDetectDeadPix as a form of the registry.
class DetectDeadPixForm : public DialogForm<DetectDeadPixView, DetectDeadPix> {
 public:
  DetectDeadPixForm() : DialogForm("frmDetectDeadPix") {}
};
