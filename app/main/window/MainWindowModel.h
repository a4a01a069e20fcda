#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SetupControls.h"

// The main window frmMain without widgets: one entry per named control
// (arrays as "name(i)") with the properties the window's procedures set,
// and the window's private values. The procedures write it; the view shows
// it. User-interface thread only.
class MainWindowModel {
 public:
  using Kind = qv::ui::ControlKind;

  static constexpr uint32_t COLOR_GREEN = 65280;  // 0x00BBGGRR
  static constexpr uint32_t COLOR_RED = 255;
  static constexpr uint32_t COLOR_YELLOW = 65535;
  static constexpr uint32_t COLOR_BUTTON_FACE = 0x8000000F;
  static constexpr uint32_t COLOR_BUTTON_TEXT = 0x80000012;

  // A control as the forms' control model keeps it: an array element is
  // its name with its index ("lblMIF", 1 for "lblMIF(1)"); a menu item's
  // check mark is `checked`, the check box's state its value (0/1).
  using Control = SetupControls::Control;

  MainWindowModel();

  // The control of that name ("name(i)" for an element, as Element gives
  // it); a missing one is a fault of the caller and throws
  // std::out_of_range. The procedures write its fields; the view shows them
  // all at each Sync.
  Control& operator()(const std::string& name) { return m_controls.Mutable(name); }
  const Control& operator()(const std::string& name) const { return m_controls(name); }
  Control& operator()(const std::string& name, int index) { return m_controls.Mutable(Element(name, index)); }
  bool Has(const std::string& name) const { return m_controls.Has(name); }
  // Every control, in the order of the inventory.
  const std::vector<std::string>& Names() const { return m_controls.Keys(); }
  // The names of the elements of a control array, "name(0)" ...
  static std::string Element(const std::string& name, int index) { return SetupControls::Key(name, index); }

  // Window measures in twips and the window state (0 normal, 1 minimized,
  // 2 maximized).
  int32_t width = 0, height = 0, scaleWidth = 0, scaleHeight = 0;
  int16_t windowState = 0;

  // Private values of frmMain.
  int16_t lastStatusCode = -32768;  // no code shown yet
  int16_t gToolbarButtonDown = 0;
  bool mbolSavedRecordEnabled = false;
  bool mbolSavedLiveEnabled = false;
  int32_t glngMaximizedHeight = 0;
  // The connection: a reconnection through DoReConnect runs; the grabber
  // was opened before, so the next connection disconnects first.
  bool mbolReconnecting = false;
  bool mbolGrabberOpened = false;
  // The deferred message of a failed grabber open: its text and style
  // (glngInfoMsgStyle, 16 or 64), shown once when tmrInfo fires.
  bool infoMessagePending = false;
  std::string infoMessageText;
  int32_t glngInfoMsgStyle = 0;
  // A recording start is armed (tmrRecordAction runs); the recording
  // control's abort bookkeeping (a recording is active, an abort was asked,
  // the frames after the trigger it keeps meanwhile) and the camera's
  // recording state it tracks (glngCameraRecordState, not 0 while tracked).
  bool mbolRecordStartPending = false;
  // The recording chain: tmrRecordAction's handler works, StartRecord runs,
  // and the demonstration loop's cycle (-1, then 0 once the loop ended).
  bool mbolRecordActionBusy = false;
  bool mbolRecordRunning = false;
  int16_t mintMesseCycle = -1;
  bool mbolRecordActive = false;
  bool mbolAbortRequested = false;
  int32_t mlngSavedFramesAfter = 0;
  int32_t glngCameraRecordState = 0;
  // Globals owned by the main window.
  bool gbolPlayMenusEnabled = false;
  bool gbolInfoLine = false;
  bool gbolInfoLine2 = false;
  // The next live loop restarts live once instead of checking the camera
  // after a failed frame (set by a reconnection).
  bool gbolLiveRestartOnce = false;
  // The play mode and delay, and the first frame of the current source.
  int16_t gPlayMode = 0;
  int32_t gPlayDelay = 0;
  int32_t gSourceFirstFrame = 0;
  // imgLive_Click runs (a second click does nothing); tmrRecord's ticks for
  // the recording loop; the auto-save asked for by the keyboard (the stop
  // button clears it); the keyboard's request that the recording loop save
  // the recording and record again.
  bool mbolLiveClickBusy = false;
  int32_t mlngRecordTicks = 0;
  bool gbolKeyAutoSave = false;
  bool gbolRepeatRecord = false;
  // The recording loop hid the recording settings dialog, to be shown
  // again after the recording (the settings item clears it).
  bool gbolTriggerFormHidden = false;

 private:
  // A control of that name ("name(i)" for an element) and, for a placed
  // one, its design position.
  void Add(const std::string& name, Kind kind, const std::string& parent = {}, int32_t left = 0, int32_t top = 0,
           int32_t width = 0, int32_t height = 0);
  SetupControls m_controls;
};

// The toolbar's buttons and their pictures.
enum ToolbarButton : int16_t {
  TB_BACK = 1,
  TB_STEP_BACK = 2,
  TB_START_RECORD = 3,
  TB_STEP_FORWARD = 4,
  TB_FORWARD = 5,
  TB_STOP = 6,
  TB_LIVE = 7,
};

struct ToolbarImages {
  const char* image;
  const char* up;
  const char* down;
  const char* disabled;  // empty: never disabled
};
// Indexed by ToolbarButton (entry 0 unused).
extern const ToolbarImages kToolbarImages[8];
