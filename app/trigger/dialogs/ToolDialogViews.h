#pragma once

#include <memory>

#include "forms/WidgetForm.h"

class MesseForm;
class InfoTextForm;

// frmMesse and frmInfotext as forms of the registry: loading makes the
// dialog's widgets (a DialogView of the model's controls) and runs the
// model's Form_Load; unloading runs Form_Unload. The info text box is
// limited to 120 characters. User-interface thread only.
class MesseFormView : public WidgetForm {
 public:
  explicit MesseFormView(MesseForm& model);

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;

 private:
  MesseForm& m_model;
};

class InfoTextFormView : public WidgetForm {
 public:
  explicit InfoTextFormView(InfoTextForm& model);

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;

 private:
  InfoTextForm& m_model;
};
