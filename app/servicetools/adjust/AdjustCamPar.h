#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "DialogSupport.h"
#include "ServiceList.h"
#include "SetupControls.h"

// The adjustment form frmAdjustCamPar without widgets: the sensor's eight
// analog registers (slider and box each, written to the camera at every
// change), the raw parameter list of the active set on four pages, OK,
// Cancel, Default and Close, the FPN switch and multiplier of types 6 and 7,
// the ADC self calibration and the dead-pixel button. Its controls are a
// SetupControls tree by the form's names. User-interface thread only.
class AdjustCamPar {
 public:
  explicit AdjustCamPar(DialogHooks hooks = {});

  SetupControls& Controls() { return m_c; }
  bool Running() const { return m_running > 0; }
  static constexpr int32_t kFormWidth = 13860;
  static constexpr int32_t kFormHeight = 8160;
  static constexpr int kParams = 63;

  // Public form state.
  int16_t bolImageSizeTestRunning = 0;
  int16_t intCheckRunning = 0;
  int16_t intLinkTestRunning = 0;

  void Form_Load();
  // Places the form among the main window's forms (set by its window).
  std::function<void(int16_t formNumber)> placeForm;
  // The form has no unload handler of its own: only Close clears the open
  // flag (its neighbours find no code once the window is gone).
  void Form_Unload() {}
  // Public procedures.
  void TakeRegAxValues();
  void writeAllregAx();
  void ShowAllParams();
  void StopImageSizeTest();
  void showParFrame(int16_t index);
  // The register k's box and slider show a value (nothing is written).
  void ShowRegister(int16_t k, int32_t value);

  // Events.
  void optSet1_Click(int index);
  void sldRegAx_Change(int index);
  void txtRegAx_LostFocus(int index);
  int16_t txtRegAx_KeyPress(int index, int16_t keyAscii);
  int16_t txtCamParValue_KeyPress(int index, int16_t keyAscii);
  void chkEnableFPN_Click();
  void txtFPN_LostFocus();
  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdDefault_Click();
  void cmdClose_Click();
  void cmdADCselfCalibration_Click();
  void cmdDetectDeadPix_Click();

  // The serial link test.
  void cmdTest_Click();
  void chkTestPhase_Click(int index);
  void txtSendString_Change();
  // A double click on a counter label: lblCountCycles or lblTestCycles
  // reset all four counters, lblTXerr, lblRxErr, lblCmpErr their own.
  void CounterLabel_DblClick(const std::string& label);
  void cmdBaud_Click();
  double dblCycles = 0, dblTxErr = 0, dblRxErr = 0, dblCmpErr = 0;
  std::array<int16_t, 4> aintTestPhase{};

  // The time-stamp check of the recorded frames.
  void cmdCheckDiff_Click();
  int16_t txtTimeDiff_KeyPress(int16_t keyAscii);
  void lstWrongTs_Click(int index);
  void lstWrongTs_DblClick();
  ServiceList lstWrongTs;
  int32_t lngCheckFrame = 1;
  double dblPrevTimeStamp = 0, dblTimeStamp = 0;

  // The image-size test and the store test (form timers).
  void cmdTestI_Click();
  void tmrTestI_Timer();
  void cmdpc_Click();
  void tmrTestpc_Timer();
  int32_t lngImageSizeCycles = 0;

 private:
  void Build();
  void BuildTests();
  void BuildFrameTests();
  void SetTestDefaults();
  double ReadTimeStamp(int32_t frame);
  double AllowedTimeDiff() const;
  void EndCheck();
  void ShowCounters();
  void Changed();
  void DoEvents();
  int32_t WriteRegAx(int16_t reg, int16_t value);
  int RegisterCount() const;

  SetupControls m_c;
  DialogHooks m_hooks;
  int m_running = 0;
  bool m_bolLoading = false;
  bool m_regBusy = false;
  bool m_suppressListClick = false;
  uint32_t m_checkDiffBackColor = 0;
};

// The register names of a camera type (entries 1 to 8; empty: hidden).
std::array<std::string, 9> RegisterNames(int32_t cameraType);
