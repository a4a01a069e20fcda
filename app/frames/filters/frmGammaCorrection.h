#pragma once

#include <memory>

#include "filters/GammaCorrectionForm.h"
#include "forms/WidgetForm.h"

class QCheckBox;
class QLineEdit;

// The gamma dialog: the model as the check box chkGamma, the label
// lblGammaValue, the text box txtGamma (its keys through the model's
// filter), the picture box picGamma and the buttons cmdOK and cmdClose,
// captioned from the language texts. Placed as form 14 when it loads.
// User-interface thread only.
class frmGammaCorrection : public WidgetForm {
 public:
  static constexpr int16_t PLACE_NUMBER = 14;

  frmGammaCorrection();
  GammaCorrectionForm& Model() { return m_model; }
  void Sync();

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;

 private:
  GammaCorrectionForm m_model;
  QCheckBox* m_check = nullptr;
  QLineEdit* m_text = nullptr;
};
