#pragma once

#include <cstdint>
#include <string>

#include "CameraListBuffer.h"
#include "DialogSupport.h"
#include "FlexGridModel.h"

class Form;

// The code of frmCameraSelect, the choice of the gigabit camera the
// application works with: the network scan through the grabber library
// into Module2's list and the grid, the naming of cameras, and the
// selection that writes "CameraMAC00", tells the library the MAC and takes
// the camera's lock. Holds its controls' state (captions, grid, progress
// bar, timer, sizes in twips) and its procedures by name; the view shows the
// state and hands the operator's actions and the timer's ticks to it.
// Scans and selections let window messages run, so handlers re-enter; the
// busy marks keep that harmless. One per loaded form; user-interface
// thread only.
class CameraSelect {
 public:
  static constexpr int16_t FORM_NUMBER = 2;
  static constexpr int32_t GRID_COLS = 4;
  static constexpr int32_t GRID_COL_WIDTHS[GRID_COLS] = {0, 1500, 1700, 3800};
  // Rows (the header included) up to which the grid is sized to its content.
  static constexpr int32_t GRID_SIZED_ROWS = 12;
  // ShowScanProgress commands and the timer's first and progress intervals.
  static constexpr int16_t PROGRESS_STEP = 0, PROGRESS_START = 1, PROGRESS_END = 2;
  static constexpr int32_t FIRST_SCAN_MS = 10, PROGRESS_TICK_MS = 50;

  CameraSelect(Form& form, DialogHooks hooks = {});

  // Events.
  void Form_Load();
  void Form_Unload();
  void cmdGetGrabList_Click();
  void cmdSelect_Click();
  void cmdSetCameraName_Click();
  void cmdExit_Click();
  void grdMacIp_Click(int32_t row);
  void grdMacIp_DblClick(int32_t row);
  void txtDescription_Change();
  void tmrProgress_Timer();

  // Public procedures.
  void GetCaptionsfromUMsg();
  void ScanNetNow();
  void setFrameHeight();
  void SelectMac(bool bolDoCloseForm = false);
  void DoInitialSettings();
  void setInGrid(const std::string& strMAC, const std::string& strName);
  void timerActionsForScanNetForCameras(int32_t enuCmd);

  // The operator's typing (and the code's writing) into the two text boxes;
  // a change of txtDescription's text runs its change handler.
  void SetMacBoxText(const std::string& text);
  void SetDescriptionText(const std::string& text);

  // True while a procedure of the dialog runs.
  bool Running() const { return m_depth > 0; }
  bool ScanBusy() const { return m_scanBusy; }
  bool SelectBusy() const { return m_selectBusy; }
  bool NameEdited() const { return m_nameEdited; }
  int32_t ScanPending() const { return m_scanPending; }

  // The controls.
  FlexGridModel grdMacIp;
  ControlState txtMacBox, txtDescription;
  ControlState cmdGetGrabList{"Scan Net"};
  ControlState cmdSetCameraName{"set name"};
  ControlState cmdSelect{"Configure and proceed"};
  ControlState cmdExit{"Exit"};
  ControlState lblConfiguredMac, lblConfiguredText, lblSelectText, lblInstalledCameras, lblInfo;
  struct {
    TwipsRect rect;
    bool visible = false;
    int32_t min = 0, max = 100, value = 0;
  } pgbProgress;
  struct {
    bool enabled = false;
    int32_t interval = 0;
  } tmrProgress;
  TwipsRect fraCameraList, picCmdTxt;
  int32_t formWidth = 0, formHeight = 0;

 private:
  void ShowScanProgress(int16_t command);
  // 0, or -1 when the buffer's Longs cannot be read (a message was shown).
  int32_t Fill_Struct(const CameraListBuffer& buffer, int32_t i);
  void ClearCameraRow();
  void SizeGridToContent();
  // Ends a failed selection: the MAC and the lock this program held before.
  void KeepPreviousCamera(const std::string& previousMac, const std::string& previousLock);
  void DoEvents();
  void Changed();

  Form& m_form;
  DialogHooks m_hooks;
  int m_depth = 0;
  bool m_scanBusy = false;
  bool m_selectBusy = false;
  bool m_nameEdited = false;
  int32_t m_scanPending = 0;
};
