/*
 * Runs the two long camera actions of a small service dialog and shows their progress. A click
 * disables both action buttons, is refused with a message while gActionState is not 0, and
 * otherwise swaps the close button for the progress bar until the action ends.
 * Send2CameraWaitReady sends a request and paces the wait, with waitCameraReady as the test of
 * whether the camera answers. Form_Load must run before the clicks, since it sets the bar's range
 * and the captions that the message boxes use as titles.
 */
#include "FactoryDefault.h"

#include "AppState.h"
#include "CamState.h"
#include "channel/SerialTransport.h"
#include "channel/WaitService.h"
#include "forms/Form.h"
#include "forms/MessageBox.h"
#include "forms/PlaceForm.h"
#include "frames/FrameRanges.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/SetupDialogs.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"

namespace {

using Kind = SetupControls::Kind;
constexpr int32_t kLogTag = 910;
constexpr int32_t kVersionLength = 34;

bool SensorLineCamera() {
  const int32_t type = Cam().CamVers.CameraType;
  return type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7;
}

}  // namespace

FactoryDefault::FactoryDefault(Form& form, DialogHooks hooks) : m_form(form), m_hooks(std::move(hooks)) {
  c.Add("cmdSetDefault", -1, Kind::Button, "", 240, 240, 3600, 375);
  c.Add("cmdStorePermanent", -1, Kind::Button, "", 240, 720, 3600, 375);
  // The bar and the close button overlap in the row at 1260, so the click handlers show one of
  // them at a time.
  c.Add("pgbFactoryDefault", -1, Kind::ProgressBar, "", 240, 1260, 3600, 255);
  c.Add("cmdClose", -1, Kind::Button, "", 2340, 1260, 1500, 375);
  c.OnClick("cmdSetDefault", [this](int) { cmdSetDefault_Click(); });
  c.OnClick("cmdStorePermanent", [this](int) { cmdStorePermanent_Click(); });
  c.OnClick("cmdClose", [this](int) { cmdClose_Click(); });
}

void FactoryDefault::Changed() {
  if (m_hooks.changed) m_hooks.changed();
}

void FactoryDefault::DoEvents() {
  // The changed hook runs first, so the window has the new control state before pending events are
  // handled.
  Changed();
  if (m_hooks.doEvents) m_hooks.doEvents();
}

void FactoryDefault::Form_Load() {
  c.SetVisible("pgbFactoryDefault", false);
  c.SetRange("pgbFactoryDefault", -1, 0, 10);
  m_form.SetCaption(LangText(418));
  c.SetCaption("cmdSetDefault", LangText(419));
  c.SetCaption("cmdStorePermanent", LangText(420));
  c.SetCaption("cmdClose", LangText(0));
  KGRAB::PlaceForm(m_form, FORM_NUMBER);
  Changed();
}

void FactoryDefault::SetProgress(int32_t value) {
  c.SetValue("pgbFactoryDefault", value);
  progressShown.push_back(c.Value("pgbFactoryDefault"));
}

void FactoryDefault::ProgressStep() {
  const SetupControls::Control& bar = c("pgbFactoryDefault");
  // A full bar starts over: from 10 it drops to 0 and the step then shows 1. The drop itself is
  // not recorded in progressShown.
  if (bar.value >= bar.max) c.SetValue("pgbFactoryDefault", bar.min);
  SetProgress(c("pgbFactoryDefault").value + 1);
}

int32_t FactoryDefault::waitCameraReady() {
  const int16_t port = Cam().gCommandPort;
  CamControl::SendString(port, ":v", kLogTag);
  int32_t count = kVersionLength, status = 0;
  const std::string reply = CamControl::ReadSerial(port, CamControl::READ_COUNT, count, status, kLogTag);
  // Any reply counts, even one shorter than the 34 characters asked for. An empty one with status
  // 0 returns 1, so 0 keeps its one meaning.
  if (!reply.empty()) return 0;
  return status != 0 ? status : 1;
}

int32_t FactoryDefault::Send2CameraWaitReady(int32_t intCommand, int32_t lngWaitMS, bool bolAskVersion) {
  int32_t result = CamControl::RemoteCamera(KGRAB::GetCamParSetBase(), Cam().gCommandPort, intCommand);
  if (result != 0) return result;
  // Rounded up to whole rounds: 3000 gives 3249 / 250 = 12, 1 gives one round and 0 gives none.
  const int32_t rounds = (lngWaitMS + 249) / 250;
  for (int32_t i = 1; i <= rounds; ++i) {
    ProgressStep();
    if (bolAskVersion) {
      // The poll comes before the sleep, so a camera that answers in the first round costs no
      // sleep at all.
      result = waitCameraReady();
      if (result == 0) break;
    }
    CamControl::Waits().Sleep(POLL_MS);
  }
  if (result == 0) ProgressStep();
  return result;
}

void FactoryDefault::Idle() {
  c.SetEnabled("cmdSetDefault", true);
  c.SetEnabled("cmdStorePermanent", true);
  DoEvents();
}

void FactoryDefault::cmdSetDefault_Click() {
  if (m_setDefaultBusy) return;
  RunningScope running(m_depth);
  m_setDefaultBusy = true;
  c.SetEnabled("cmdSetDefault", false);
  c.SetEnabled("cmdStorePermanent", false);
  const std::string title = c.Text("cmdSetDefault");
  if (App().gActionState != 0) {
    KGRAB::ShowMsgBox(LangText(422), KGRAB::vbExclamation, title);
  } else {
    c.SetVisible("pgbFactoryDefault", true);
    c.SetVisible("cmdClose", false);
    DoEvents();
    SetProgress(1);
    int32_t result = 0;
    if (SensorLineCamera()) {
      // Without polling all 12 rounds are slept through; the single poll after them decides
      // whether the defaults are written.
      Send2CameraWaitReady(REQ_LOAD_FACTORY_SETTINGS, 3000, false);
      result = waitCameraReady();
      if (result == 0) ProgressStep();
    }
    if (result == 0) {
      // The setup dialog writes the defaults with every sensor register.
      Setup().SetDefaultParams(true);
      CamControl::Waits().Sleep(500);
      ProgressStep();
    }
    if (result != 0) {
      KGRAB::ShowMsgBox(LangText(421), KGRAB::vbCritical, title);
    } else {
      Main().DoReConnect(true);
    }
    c.SetVisible("pgbFactoryDefault", false);
    c.SetVisible("cmdClose", true);
  }
  Idle();
  // Cleared only after Idle, whose DoEvents runs with the buttons enabled again: a click still
  // waiting in the queue is dropped instead of starting the action anew.
  m_setDefaultBusy = false;
}

void FactoryDefault::cmdStorePermanent_Click() {
  if (m_storeBusy) return;
  RunningScope running(m_depth);
  m_storeBusy = true;
  c.SetEnabled("cmdSetDefault", false);
  c.SetEnabled("cmdStorePermanent", false);
  const std::string title = c.Text("cmdStorePermanent");
  if (App().gActionState != 0) {
    KGRAB::ShowMsgBox(LangText(424), KGRAB::vbExclamation, title);
  } else {
    c.SetVisible("pgbFactoryDefault", true);
    c.SetVisible("cmdClose", false);
    SetProgress(1);
    DoEvents();
    const int32_t result = Send2CameraWaitReady(REQ_STORE_SETTINGS, 3000, true);
    if (result != 0) KGRAB::ShowMsgBox(LangText(423), KGRAB::vbCritical, title);
    c.SetVisible("pgbFactoryDefault", false);
    c.SetVisible("cmdClose", true);
  }
  Idle();
  m_storeBusy = false;
}

void FactoryDefault::cmdClose_Click() {
  if (m_hooks.unload) m_hooks.unload();
}
