#pragma once

#include <memory>

#include "forms/WidgetForm.h"

class TriggerForm;

// frmTrigger as a form of the registry: loading makes the dialog's widgets
// (a DialogView of the model's controls, the image-trigger area control
// from the component factory, or an empty stand-in of that name while the
// factory gives none) and runs the model's Form_Load; unloading runs
// Form_Unload. User-interface thread only.
class TriggerFormView : public WidgetForm {
 public:
  static constexpr const char* GLINTRA_PROG_ID = "GlintraControl.IGlintraControl";

  explicit TriggerFormView(TriggerForm& model);

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;

 private:
  TriggerForm& m_model;
};
