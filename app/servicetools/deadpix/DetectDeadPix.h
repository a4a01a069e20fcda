#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "DialogSupport.h"
#include "SetupControls.h"

// What the dead-pixel form keeps while the program runs, also across its
// unload: the detection's run flags, the captions it replaced, the table
// files made, the camera switches it turned off for a bad-pixel run, and
// its wait timer's record. User-interface thread only.
struct DeadPixFormState {
  bool detectionRunning = false;
  bool sending = false;
  std::array<std::string, 2> savedCaptions;
  std::array<std::string, 2> tableFiles;
  int32_t savedBadPixSwitch = 0;
  int32_t savedShutterSwitch = 0;
  bool waitStarted = false;
  int32_t waitElapsedMs = 0;
  int32_t waitLastPollMs = -1;
  int32_t waitProgress = 0;
  bool sendingColumns = false;
};

// The dead-pixel form frmDetectDeadPix without widgets: the parameters of
// the bad-pixel and column detections that the frame processing of the
// live read-out runs (the shared detection state is the frame read-out's),
// the 100 ms wait timer that sees them end, the correction table files and
// their upload through the download form, the camera and PC correction
// switches and the column-exchange parameters. Its controls are a
// SetupControls tree by the form's names. User-interface thread only.
class DetectDeadPix {
 public:
  explicit DetectDeadPix(DialogHooks hooks = {});

  SetupControls& Controls() { return m_c; }
  bool Running() const { return m_running > 0; }
  int32_t FormHeight() const { return m_formHeight; }
  static constexpr int32_t kFormWidth = 9720;

  // Life cycle.
  void Form_Load();
  // False refuses the unload (a detection or a transmission runs).
  bool Form_QueryUnload();
  void Form_Unload();

  // Detections (parameters, start, wait timer).
  void txtbadPixCnt_LostFocus(int index);
  void txtColCorr_LostFocus(int index);
  void cmdDetect_Click(int index);
  void tmrWaitDection_Timer();
  void showColDetectionResults();
  void endisableCmds(bool bolEnable);
  void handleCmdEnables(bool bolEnable);

  // Correction tables.
  void CreatePixTable();
  std::string CreateColTable(const std::string& strCommand = "l");
  void cmdReadFPNTab_Click();
  void cmdSendTable_Click(int index);

  // Switches and the column exchange.
  void chkCorrectDeadPixCam_Click(int index);
  void handleCorShutterlineClick(int16_t intValue);
  void chkExchangeColumns_Click();
  void ActivateExchangeColumns(bool bolActivate);
  void HandleExchangeColumnsFieldContents();
  void ShowExchangeColumnsParameters(const std::array<int16_t, 6>& params);
  void cmdReadExchangeParams_Click();
  void ExchangeField_LostFocus(const std::string& name);

  static constexpr uint32_t kTimerInterval = 100;
  // Places the form among the main window's forms (set by its window).
  std::function<void(int16_t formNumber)> placeForm;

 private:
  void Build();
  void BuildDetectFrames();
  void BuildCorrectFrames();
  void Layout(int32_t cameraType);
  void Changed();
  void DoEvents();
  void ShowSwitch(const char* name, int index, int32_t value);
  void ShowPcSwitches();
  bool WriteTableFile(int index, const std::string& content, const std::string& title);

  SetupControls m_c;
  DialogHooks m_hooks;
  int m_running = 0;
  int32_t m_formHeight = 0;
};

// The display text of a table file's name: longer than 40 characters, it
// is split after the first separator from position 40 on (after position 40
// when there is none) by a blank; then "file=" in front.
std::string formsplit(const std::string& strName);
// The form state kept while the program runs.
DeadPixFormState& DeadPixState();
