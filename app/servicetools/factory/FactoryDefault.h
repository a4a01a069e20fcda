#pragma once

#include <cstdint>
#include <vector>

#include "DialogSupport.h"
#include "SetupControls.h"

class Form;

// The code of the service form frmFactoryDefault: set the camera's default
// parameters (types 6 and 7 load their factory profile first and must
// answer), then reconnect; or store the current settings permanently and
// wait until the camera answers again. The waits are whole-thread sleeps of
// the wait service (the window is frozen meanwhile), shown on the progress
// bar. One per loaded form; user-interface thread only.
class FactoryDefault {
 public:
  static constexpr int16_t FORM_NUMBER = 16;
  static constexpr int32_t FORM_WIDTH = 4200, FORM_HEIGHT = 2160;
  static constexpr uint32_t POLL_MS = 250;

  FactoryDefault(Form& form, DialogHooks hooks);

  void Form_Load();
  void Form_Unload() {}
  void cmdSetDefault_Click();
  void cmdStorePermanent_Click();
  void cmdClose_Click();

  // Sends the request and waits (wait + 249) \ 250 rounds of 250 ms, with a
  // ":v" poll each round when asked; the request's result, or the last
  // poll's (0: the camera answered).
  int32_t Send2CameraWaitReady(int32_t intCommand, int32_t lngWaitMS, bool bolAskVersion);
  // One ":v" poll: 0 when the camera answered.
  int32_t waitCameraReady();

  SetupControls c;
  // Every value the bar took, in order (the window shows it after a wait).
  std::vector<int32_t> progressShown;
  bool Running() const { return m_depth > 0; }

 private:
  void ProgressStep();
  void SetProgress(int32_t value);
  void Idle();
  void DoEvents();
  void Changed();

  Form& m_form;
  DialogHooks m_hooks;
  int m_depth = 0;
  bool m_setDefaultBusy = false;
  bool m_storeBusy = false;
};
