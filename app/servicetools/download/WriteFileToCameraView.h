#pragma once

#include <functional>
#include <memory>

#include "DialogForm.h"
#include "ServiceFormView.h"
#include "WriteFileToCamera.h"

class Form;

// The window of the download form frmWriteFileToCamera ("Download firmware
// to Camera"): its controls by name, the sent and received lists, the
// received list in a fixed-pitch font. User-interface thread only.
class WriteFileToCameraView : public ServiceFormView {
  Q_OBJECT

 public:
  WriteFileToCameraView(Form& form, std::function<void()> unloadLater);
  ~WriteFileToCameraView() override;

  WriteFileToCamera& Model() { return *m_model; }

 protected:
  int32_t FormWidth() const override { return 8760; }
  int32_t FormHeight() const override { return m_model->FormHeight(); }

 private:
  std::unique_ptr<WriteFileToCamera> m_model;
};

// frmWriteFileToCamera as a form of the registry.
class WriteFileToCameraForm : public DialogForm<WriteFileToCameraView, WriteFileToCamera> {
 public:
  WriteFileToCameraForm() : DialogForm("frmWriteFileToCamera") {}
};
