#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "DialogSupport.h"
#include "SetupControls.h"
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
  bool Running() const { return m_running > 0; }
  int32_t FormHeight() const { return m_formHeight; }
  static constexpr int32_t kFormWidth = 12600;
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
  // "reset counter", as far as the SD test's counters go.
  void cmdResestCounter_Click();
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
  DialogHooks m_hooks;
  int m_running = 0;
  int32_t m_formHeight = 6390;
  std::string m_iniFile;
  int16_t m_sdReadFailures = 0;
  // The SD test's own stopwatch: the program's is restarted by the frame
  // read-out while frames are shown.
  chkTime m_sdWatch;
};
