#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What the SD-card writing window shows: its caption, the status label
// lblSDStatus, the progress bar pgbSdStatus (Min, Max, Value, Visible), the
// timer tmrSDStatus (interval, enabled) and the buttons cmdOK and cmdAbort.
struct SdWritingInfoControls {
  std::string caption;
  std::string lblSDStatus;
  int32_t pgbMin = 0;
  int32_t pgbMax = 10;
  int32_t pgbValue = 0;
  bool pgbVisible = true;
  int32_t tmrInterval = 0;
  bool tmrEnabled = false;
  std::string cmdOK = "OK";
  bool cmdOKEnabled = true;
  std::string cmdAbort;
  bool cmdAbortEnabled = true;
};

// The window that follows the camera's copy of a recording to its SD card
// (frmSDWritingInfo) without its widgets: the bar moves once a second, from
// the fifth second on the camera is asked whether the copy still runs, the
// end is shown by the shared text numbers, and the copy can be aborted. The
// result is left in FilesMod().gSDWritingState. The view drives the timer
// and closes the window when `unload` is called. User-interface thread only.
class SdWritingInfo {
 public:
  SdWritingInfoControls c;
  int32_t lngTicks = 0;
  int32_t lngFailedPolls = 0;
  bool bolAborting = false;

  // The window unloads itself (after a long copy, after an abort).
  std::function<void()> unload;

  void Form_Load();
  void tmrSDStatus_Timer();
  void cmdAbort_Click();
  void cmdOK_Click();
  void Form_Unload();

 private:
  void Unload();
};
