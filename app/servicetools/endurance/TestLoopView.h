#pragma once

#include <functional>
#include <memory>

#include "DialogForm.h"
#include "ServiceFormView.h"
#include "TestLoop.h"

class Form;

// The window of the endurance test form frmTestLoop: its controls by name,
// its caption with the camera's name. User-interface thread only.
class TestLoopView : public ServiceFormView {
  Q_OBJECT

 public:
  TestLoopView(Form& form, std::function<void()> unloadLater);
  ~TestLoopView() override;

  TestLoop& Model() { return *m_model; }

 protected:
  int32_t FormWidth() const override { return TestLoop::kFormWidth; }
  int32_t FormHeight() const override { return m_model->FormHeight(); }

 private:
  std::unique_ptr<TestLoop> m_model;
};

// frmTestLoop as a form of the registry.
class TestLoopForm : public DialogForm<TestLoopView, TestLoop> {
 public:
  TestLoopForm() : DialogForm("frmTestLoop") {}
};
