#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "DialogSupport.h"
#include "ServiceList.h"
#include "SetupControls.h"
#include "CameraSetupAccess.h"
#include "LiveTest.h"
#include "RecordTest.h"
#include "TestResults.h"
#include "misc/chkTime.h"

// The endurance test form frmTestLoop ("Test Camera") without widgets: its
// 23 parameter boxes and stored check boxes with the parameter file
// "testloop.ini", the conversion of the texts into the values the tests use
// (the faulty-pixel detection's are the frame read-out's disturbed-pixel
// test record), the detection's switches and the form's life cycle. Its
// controls are a SetupControls tree by the form's names.
// User-interface thread only.
class TestLoop {
 public:
  explicit TestLoop(DialogHooks hooks = {});

  SetupControls& Controls() { return m_c; }
  TestResults& Results() { return m_results; }
  LiveTest& Live() { return m_live; }
  RecordTest& Record() { return m_record; }
  bool Running() const { return m_running > 0; }
  int32_t FormHeight() const { return m_formHeight; }
  static constexpr int32_t kFormWidth = 16080;
  static constexpr int kParams = 23;

  // The internal values of the parameters (the detection's live in the
  // frame read-out's record).
  std::array<int32_t, kParams> values{};
  double dblMaxTsDiffMs = 1;
  // The form's caption: its design caption, ": " and the camera's name.
  std::string caption = "Test Camera";

  std::string TestlIniFile();
  void saveTestParams(int intNdx);
  void LoadTestParams(int intNdx);
  void TestparamExt2Int(int index);

  void Form_Load();
  void Form_Unload();
  void Form_Terminate();
  void CancelButton_Click();

  // The SD card writing test.
  void chkSDWriting_Click();
  void tmrTestSD_Timer();
  // "reset counter": every counter of the form.
  void cmdResestCounter_Click();
  // The list of wrong time stamps; a double click empties it.
  ServiceList lstWrongTs;
  void lstWrongTs_DblClick();
  void chkResetLive_Click(int index);
  void chkRecord_Click();

  // The scheduler: a live and a record step every 100 ms, alternating the
  // two tests by parameter 11 when both are on. A tick that comes while a
  // step still runs (the live display lets messages run) is skipped.
  void tmrTestl_Timer();
  // Test equipment: a stand-in for the camera setup dialog (null: the
  // dialog itself).
  void UseCameraSetup(CameraSetupAccess* access) { m_setup = access != nullptr ? access : &m_defaultSetup; }
  int32_t lngSdState = 0, lngSdSeconds = 0, lngSdOk = 0, lngSdNok = 0, lngSdSerialErrors = 0;

  void txtParams_GotFocus(int index);
  int16_t txtParams_KeyPress(int index, int16_t keyAscii);
  void txtParams_LostFocus(int index);

 private:
  void Build();
  void Changed();
  // The control of a save index (23 .. 33): name and array index.
  static std::pair<const char*, int> StoredBox(int saveIndex);

  SetupControls m_c;
  TestResults m_results{m_c};
  CameraSetupAccess m_defaultSetup;
  CameraSetupAccess* m_setup = &m_defaultSetup;
  LiveTest m_live{m_c, m_results, values, m_setup, [this] { Changed(); }};
  RecordTest m_record{m_c, m_results, values, dblMaxTsDiffMs, lstWrongTs};
  bool m_tickRunning = false;
  void LivePart();
  void RecordPart();
  void Guarded(void (TestLoop::*part)());
  DialogHooks m_hooks;
  int m_running = 0;
  int32_t m_formHeight = 6390;
  std::string m_iniFile;
  int16_t m_sdReadFailures = 0;
  // The SD test's own stopwatch: the program's is restarted by the frame
  // read-out while frames are shown.
  chkTime m_sdWatch;
};
