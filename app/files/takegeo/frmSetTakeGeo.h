#pragma once

#include <memory>

#include "forms/WidgetForm.h"
#include "takegeo/TakeGeometry.h"

class QLabel;
class QPushButton;

// The take-geometry dialog as a form of the application, registered as
// "frmSetTakeGeo": the model (TakeGeometry) shown in the frame fraUsr with
// the picture box picScalemode, five caption and value labels, cmdApply
// and cmdClose. It does not block the window that opens it.
// User-interface thread only.
class frmSetTakeGeo : public WidgetForm {
 public:
  frmSetTakeGeo();
  ~frmSetTakeGeo() override;

  TakeGeometry& Model() { return m_model; }
  void Sync();

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;

 private:
  TakeGeometry m_model;
  QWidget* m_widget = nullptr;
};
