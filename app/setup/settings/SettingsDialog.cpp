/*
 * Lets the user pick a camera settings file, load it into the parameter table and on to the
 * camera, or write the table to it. The controls live in `c`, whose clicks lead to the handlers
 * here, and Changed tells the window to show them again. The path is kept in the application
 * state, so it outlasts the form.
 */
#include "SettingsDialog.h"

#include "AppState.h"
#include "FileDialogRequest.h"
#include "UiServices.h"
#include "forms/Form.h"
#include "forms/MessageBox.h"
#include "frames/FrameRanges.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "params/SettingsFile.h"
#include "settings/CamSettingsReader.h"
#include "settings/ConnectSetup.h"

namespace {

using Kind = SetupControls::Kind;

}  // namespace

SettingsDialog::SettingsDialog(Form& form, DialogHooks hooks) : m_form(form), m_hooks(std::move(hooks)) {
  c.Add("lblSettings", -1, Kind::Label, "", 120, 120, 6300, 285, "filename for the setting:");
  c.Add("txtSettings", -1, Kind::TextBox, "", 120, 420, 6300, 315);
  c.Add("cmdFile", -1, Kind::Button, "", 120, 900, 1500, 375, "file dialog");
  c.Add("cmdLoad", -1, Kind::Button, "", 1720, 900, 1500, 375, "Load setting");
  c.Add("cmdSave", -1, Kind::Button, "", 3320, 900, 1500, 375, "save setting");
  c.Add("cmdClose", -1, Kind::Button, "", 4920, 900, 1500, 375, "close");
  c.OnClick("cmdFile", [this](int) { cmdFile_Click(); });
  c.OnClick("cmdLoad", [this](int) { cmdLoad_Click(); });
  c.OnClick("cmdSave", [this](int) { cmdSave_Click(); });
  c.OnClick("cmdClose", [this](int) { cmdClose_Click(); });
}

void SettingsDialog::Changed() {
  if (m_hooks.changed) m_hooks.changed();
}

void SettingsDialog::Form_Load() {
  AppState& app = App();
  m_form.SetCaption("load / save camera settings");
  // Only the first opening starts from the connection's file; the path is copied, so later choices
  // leave gstrCamFile as it was.
  if (app.gstrSettingsDialogFile.empty()) app.gstrSettingsDialogFile = app.gstrCamFile;
  c.SetText("txtSettings", app.gstrSettingsDialogFile);
  Changed();
}

void SettingsDialog::cmdFile_Click() {
  RunningScope running(m_depth);
  qv::ui::FileDialogRequest request;
  request.title = QString::fromStdString(LangText(175));
  request.fileName = "*.cam";
  const qv::ui::FileDialogResult chosen = qv::ui::Ui().GetSaveFileName(m_form.Widget(), request);
  // Cancelling changes nothing.
  if (!chosen.accepted || chosen.path.isEmpty()) return;
  c.SetText("txtSettings", chosen.path.toStdString());
  App().gstrSettingsDialogFile = chosen.path.toStdString();
  Changed();
}

void SettingsDialog::cmdLoad_Click() {
  RunningScope running(m_depth);
  c.SetEnabled("cmdLoad", false);
  // Announced before the work starts, so that the window can show the button disabled meanwhile.
  Changed();
  const std::string path = c.Text("txtSettings");
  const int32_t result = CamSettingsReader::ReadSettings(path, false);
  if (result != 0) {
    KGRAB::ShowMsgBox("Error Load " + path, 0, "");
  } else {
    // Reached only after a successful read, so a failed load sends nothing to the camera. The open
    // camera forms are reloaded last, after the new settings have been applied.
    CamControl::ApplyCameraSettings(KGRAB::GetCamParSetBase(), 0, -1, -1);
    Trigger().ReloadCameraFormsIfOpen();
  }
  c.SetEnabled("cmdLoad", true);
  Changed();
}

void SettingsDialog::cmdSave_Click() {
  RunningScope running(m_depth);
  AppState& app = App();
  c.SetEnabled("cmdSave", false);
  Changed();
  // Stored before the write, so the path is remembered even when writing fails.
  app.gstrSettingsDialogFile = c.Text("txtSettings");
  if (KGRAB::WriteSettings(app.gstrSettingsDialogFile) != 0)
    KGRAB::ShowMsgBox(LangText(134), KGRAB::vbExclamation, app.gstrMsgTitle);
  c.SetEnabled("cmdSave", true);
  Changed();
}

void SettingsDialog::cmdClose_Click() {
  // The window's hook defers the unloading, so the form is not destroyed while its own click is
  // still being handled.
  if (m_hooks.unload) m_hooks.unload();
}
