#pragma once

#include <array>
#include <memory>

#include "filters/FilterQuadmodeForm.h"
#include "forms/WidgetForm.h"

class QPushButton;
class QRadioButton;

// The scale-mode dialog: the model's options as the radio buttons
// optQuadScaleing(0) to (3) in the frame "Scaling methods", and the buttons
// cmdOK ("OK") and cmdClose ("close"). Placed as form 18 when it loads.
// User-interface thread only.
class frmFilterQuadmode : public WidgetForm {
 public:
  static constexpr int16_t PLACE_NUMBER = 18;

  frmFilterQuadmode();
  FilterQuadmodeForm& Model() { return m_model; }
  // Shows the model in the widgets.
  void Sync();

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;

 private:
  FilterQuadmodeForm m_model;
  std::array<QRadioButton*, FilterQuadmodeForm::OPTIONS> m_options{};
};
