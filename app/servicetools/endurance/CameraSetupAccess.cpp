/*
 * Steers the camera setup dialog through its registered form. Each public method looks the dialog
 * up anew, loading the form if needed, and without a dialog it does nothing or returns an empty
 * text.
 */
#include "CameraSetupAccess.h"

#include "AppState.h"
#include "CameraSetupView.h"
#include "forms/FormRegistry.h"

namespace {

// The dialog's code, the form loaded first when it is not.
CameraSetup* Dialog() {
  Form* form = Forms().Find("frmCamera");
  if (form == nullptr) return nullptr;
  if (!form->IsLoaded()) form->Load();
  auto* setup = dynamic_cast<CameraSetupForm*>(form);
  return setup != nullptr ? setup->Model() : nullptr;
}

}  // namespace

std::string CameraSetupAccess::SensorParamText(int index) {
  CameraSetup* dialog = Dialog();
  return dialog != nullptr ? dialog->c.Text("txtSensorParams", index) : std::string();
}

void CameraSetupAccess::SelectCentredWindow() {
  if (CameraSetup* dialog = Dialog()) {
    dialog->c.Select("optFrameRate", 1);
    dialog->c.SetValue("chkCenter", 1);
  }
}

void CameraSetupAccess::Assign(const std::vector<std::pair<int, std::string>>& texts) {
  CameraSetup* dialog = Dialog();
  if (dialog == nullptr) return;
  // The flag spans both the text changes and the click. The change mark is set before
  // cmdAssign_Click, so the click already finds it.
  dialog->bolApplyText = true;
  for (const auto& [index, text] : texts) dialog->c.SetText("txtSensorParams", index, text);
  App().gbolCamParChanged = -1;
  dialog->assign.cmdAssign_Click();
  dialog->bolApplyText = false;
}
