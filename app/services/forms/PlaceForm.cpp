#include "PlaceForm.h"

#include <QCoreApplication>

#include "FrontWindow.h"
#include "forms/FormRegistry.h"
#include "help/HelpContextId.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"

namespace KGRAB {

namespace {

constexpr int32_t kTriggerDialogNumber = 4;

}  // namespace

void PlaceForm(Form& form, int16_t formNumber) {
  form.SetWindowState(Form::vbNormal);
  Form* main = Forms().Find("frmMain");
  if (main != nullptr && main->GetWindowState() == Form::vbNormal) {
    int32_t right = main->Left() + main->Width();
    if (formNumber == kTriggerDialogNumber) {
      form.SetLeft(right - Trigger().getfrmTriggerWidth(true) - 360 - 400);
    } else {
      form.SetLeft(right - form.Width() - 360 - formNumber * 100);
    }
    form.SetTop(main->Top() + 400);
  }
  HelpContextId::SetHelpContextIds(form);
}

void ReloadFormKeepPosition(Form& form, bool bolHide, bool bolLoaded) {
  if (!bolLoaded) return;
  // The window the operator works in stays in front of the renewed one.
  qv::ui::KeepFrontWindow front;
  int32_t top = form.Top();
  int32_t left = form.Left();
  // A form that code loaded without showing it, or that was hidden, comes
  // back hidden: the reload renews a window, it never opens one.
  const bool shown = form.IsShown();
  form.Unload();
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
  form.Load();
  form.SetTop(top);
  form.SetLeft(left);
  if (bolHide || !shown) {
    form.Hide();
  } else {
    if (QWidget* window = form.Widget()) front.OpenBehind(*window);
    form.Show(Forms().Find("frmMain"));
  }
}

void ReloadFrmGammaCorrection() {
  Form* gamma = Forms().Find("frmGammaCorrection");
  if (gamma != nullptr && gamma->IsLoaded()) ReloadFormKeepPosition(*gamma, false, true);
}

}  // namespace KGRAB
