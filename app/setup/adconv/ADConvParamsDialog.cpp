/*
 * Lets the user edit the factor, offset, unit and display format of the analog conversion.
 * Form_Load fills the text boxes through modADVal, and cmdOK_Click collects them again and writes
 * them back by the same module. Closing without OK discards the edits, since nothing is stored
 * before that click.
 */
#include "ADConvParamsDialog.h"

#include "AppState.h"
#include "forms/PlaceForm.h"
#include "ident/CameraHelpers.h"
#include "modADVal.h"
#include "requests/SkipOnFault.h"

namespace {

using Kind = SetupControls::Kind;
constexpr int32_t kRow = 285;

}  // namespace

ADConvParamsDialog::ADConvParamsDialog(Form& form, DialogHooks hooks) : m_form(form), m_hooks(std::move(hooks)) {
  c.Add("lblConvertTxt", -1, Kind::Label, "", 120, 120, 4900, kRow);
  c.Add("Label1", -1, Kind::Label, "", 120, 420, 4900, kRow, "       A           *  X  +   B  ");
  c.Add("txtADValA", -1, Kind::TextBox, "", 120, 720, 1500, kRow);
  c.Add("lblX", -1, Kind::Label, "", 1740, 750, 700, kRow, "* X +");
  c.Add("txtADValB", -1, Kind::TextBox, "", 2520, 720, 1500, kRow);
  c.Add("lblUnit", -1, Kind::Label, "", 120, 1140, 2200, kRow);
  c.Add("txtADValUnit", -1, Kind::TextBox, "", 2520, 1110, 1500, kRow);
  c.Add("lblDisplayFormatTxt", -1, Kind::Label, "", 120, 1530, 2200, kRow);
  c.Add("txtDisplayFormat", -1, Kind::TextBox, "", 2520, 1500, 1500, kRow);
  c.Add("cmdOK", -1, Kind::Button, "", 1320, 2040, 1500, 375);
  c.Add("cmdClose", -1, Kind::Button, "", 3000, 2040, 1500, 375);
  // OK does not call the unload hook, so only cmdClose_Click asks for the window to be closed.
  c.OnClick("cmdOK", [this](int) { cmdOK_Click(); });
  c.OnClick("cmdClose", [this](int) { cmdClose_Click(); });
}

void ADConvParamsDialog::Form_Load() {
  RunningScope running(m_depth);
  // Errors are passed over statement by statement.
  const auto step = [](const std::function<void()>& body) { CamControl::SkipQuietly(body); };
  step([&] { m_form.SetCaption(LangText(336)); });
  step([&] { c.SetCaption("lblConvertTxt", LangText(337)); });
  step([&] { c.SetCaption("lblUnit", LangText(340)); });
  step([&] { c.SetCaption("lblDisplayFormatTxt", LangText(338)); });
  step([&] { c.SetCaption("cmdOK", LangText(339)); });
  step([&] { c.SetCaption("cmdClose", LangText(0)); });
  // Starts with A and B at 0 and empty texts. If the read faults, the boxes are still filled with
  // whatever params holds by then.
  ADConvParams params;
  step([&] { modADVal::ReadADConvParams(params); });
  // Uses the locale's decimal separator, so 1.5 appears as "1,5" under a German locale.
  c.SetText("txtADValA", modADVal::LocaleNumber(params.A));
  c.SetText("txtADValB", modADVal::LocaleNumber(params.B));
  c.SetText("txtADValUnit", params.Unit);
  c.SetText("txtDisplayFormat", params.Format);
  step([&] { KGRAB::PlaceForm(m_form, FORM_NUMBER); });
  App().gbolADConvParamsOpen = -1;
  if (m_hooks.changed) m_hooks.changed();
}

void ADConvParamsDialog::cmdOK_Click() {
  RunningScope running(m_depth);
  // Parsing and writing share one guarded block, so a fault while parsing B also skips the write
  // and the stored values stay as they were. The changed hook runs either way.
  CamControl::SkipQuietly([&] {
    ADConvParams params;
    params.A = CamControl::ParseLocaleDouble(c.Text("txtADValA"));
    params.B = CamControl::ParseLocaleDouble(c.Text("txtADValB"));
    params.Unit = c.Text("txtADValUnit");
    params.Format = c.Text("txtDisplayFormat");
    modADVal::WriteADConvParams(params);
  });
  if (m_hooks.changed) m_hooks.changed();
}

void ADConvParamsDialog::cmdClose_Click() {
  if (m_hooks.unload) m_hooks.unload();
}

void ADConvParamsDialog::Form_Unload() { App().gbolADConvParamsOpen = 0; }
