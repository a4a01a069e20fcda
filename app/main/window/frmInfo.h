#pragma once

#include <memory>

#include "forms/WidgetForm.h"
#include "window/InfoForm.h"

class InfoFormView;

// The information window: the program's logo, name, version and the
// progress count of the connection while the start-up runs. Never placed
// or shown while the command line hides or minimizes the main window.
// The view is made on Load and shows the model after every change.
// User-interface thread only.
class frmInfo : public WidgetForm {
 public:
  static constexpr int16_t PLACE_NUMBER = 10;
  static constexpr int32_t TOOL_TIP_FORM = 5;

  frmInfo();
  ~frmInfo() override;

  InfoForm& Model() { return m_model; }
  // Shows the model in the view (nothing while the window is not loaded).
  void Sync();
  // Shows the window unless its load kept it hidden.
  void Show(Form* owner) override;

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  // Form_Load: placed as window 10 unless kept hidden, the fixed texts,
  // the tool tips of window 5.
  void OnLoad() override;
  void OnUnload() override;

 private:
  InfoForm m_model;
  InfoFormView* m_view = nullptr;
  bool m_keptHidden = false;
};
