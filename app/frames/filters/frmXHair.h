#pragma once

#include <memory>

#include "filters/XHairForm.h"
#include "forms/WidgetForm.h"

class QCheckBox;
class QLineEdit;

// The cross-hair dialog: the model as the check box chkXHair and the text
// boxes txt_xHairLength (Enter and leaving it take the texts; digits only)
// and txt_xHairWidth, with the labels "Length" and "Width".
// User-interface thread only.
class frmXHair : public WidgetForm {
 public:
  frmXHair();
  XHairForm& Model() { return m_model; }
  void Sync();

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;

 private:
  XHairForm m_model;
  QCheckBox* m_check = nullptr;
  QLineEdit* m_length = nullptr;
  QLineEdit* m_width = nullptr;
};
