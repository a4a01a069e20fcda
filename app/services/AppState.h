#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "log/LogWindow.h"
#include "misc/chkTime.h"
#include "params/CamParRecord.h"
#include "params/CamParTable.h"

// What the main window is doing.
enum ActionState : int16_t {
  ACTION_IDLE = 0,
  ACTION_LIVE = 1,
  ACTION_RECORD = 2,
  ACTION_PLAY_BACK = 3,
  ACTION_PLAY_FORWARD = 4,
};

// The play list: up to 5000 entries 1..count of a first and a last frame (a
// last frame of 0 or less marks a single frame); entry 0 is unused.
struct PlayList {
  static constexpr int MAX_ENTRIES = 5000;
  int16_t count = 0;
  std::array<int32_t, MAX_ENTRIES + 1> fromFrame{};
  std::array<int32_t, MAX_ENTRIES + 1> toFrame{};
};

// The correction data of the dead-pixel tools: 1281 pairs of 16-bit values
// (pair i = elements 2i and 2i + 1), then 1281 values whose low bytes form
// the table uploaded to the camera.
struct CorrectionTable {
  static constexpr int ENTRIES = 1281;
  std::array<int16_t, 2 * ENTRIES> pairs{};
  std::array<int16_t, ENTRIES> bytes{};
};

// The application's module-level globals, under their own names, in one
// record. Every form and module of the application reads and writes it on
// the user-interface thread; there is no lock. Tests start each case from a
// fresh record with ResetAppState().
struct AppState {
  AppState();
  static constexpr int LANG_TEXT_COUNT = 479;  // texts 0..478
  static constexpr int TOOL_TIP_COUNT = 478;   // tips 0..477
  static constexpr int32_t DEFAULT_LOG_MAX_SIZE = 10240 * 1024;

  // Log (categories and switches, file, limit) and its window.
  int32_t gLogFlags = 0;
  std::string gstrLogFile;
  int32_t glngLogMaxSize = DEFAULT_LOG_MAX_SIZE;
  bool gbolLogFormLoaded = false;
  LogWindow frmLog;
  struct {
    bool started = false;
    int64_t startCount = 0;
    int64_t currentCount = 0;
  } stopwatch;
  // The files of the program (the log, settings files) whose last write
  // failed and has been reported (WriteFailures).
  std::set<std::string> failingWrites;

  // Titles of the main window and of the message boxes.
  std::string gstrMsgTitle;
  std::string gstrMainTitle;

  // Language texts: gaLangText[language][number], tool tips by number.
  int16_t gLanguage = 0;
  std::array<std::array<std::string, LANG_TEXT_COUNT>, 2> gaLangText;
  std::array<std::string, TOOL_TIP_COUNT> gaToolTipText;
  std::string gstrLangTextFile;

  // Folders and files chosen at start-up; gstrAppPath is the program folder
  // (tests point it elsewhere).
  std::string gstrAppPath;
  std::string gstrDataPath;
  std::string gstrCamFile;
  int32_t gDeviceNumber = 0;

  // Start-up switches and the service menu of the main window: the
  // "DoubleSpeed" switch, and the state of each service-menu item (True -1).
  int16_t gbolDoubleSpeed = 0;
  std::array<int16_t, 32> gaServiceMenuState{};
  // The program's command line, its arguments joined by one blank.
  std::string gstrCommandLine;
  // The information frame address of the command line ("IIFAdr=", 0 below
  // 2048), and its switches "FormNonVisible" and "FormMinimized".
  int32_t glngIIFAddress = 0;
  int16_t gbolFormNonVisible = 0;
  int16_t gbolFormMinimized = 0;
  // The version text that the command line's "ident" gives in place of the
  // camera's (empty when none), and the "StartRecordAfterPowerUp" switch
  // (1 while the start-up runs with it).
  std::string gstrIdentOverride;
  int16_t gStartRecordAfterPowerUp = 0;
  // True (-1) once the main window's start-up has finished.
  int16_t gbolStartupDone = 0;

  // The start-up and the selection dialogs: 1 while the main window's load
  // handler runs; the open flags of the adapter and the camera selection
  // (True -1 from their load to their unload), on which the start-up waits;
  // why the start-up opens the camera selection (a language text, emptied
  // once the dialog has shown it).
  int16_t gbolStartingUp = 0;
  int16_t gbolAdapterSelectOpen = 0;
  int16_t gbolCameraSelectOpen = 0;
  std::string gstrCameraSelectReason;

  // The main window's start-up: True from its first step until the
  // shut-down asks every loop to end (gbolAppRunning below follows it);
  // "Torvik" (the data folder is the program folder); the program's version
  // as shown ("Version: " + gstrAppVersion); the camera's display name until
  // the identification names it; the default image folder and file of the
  // file dialogs.
  int16_t gbolfrmMainLoaded = 0;
  // The main window's live loop runs.
  int16_t gbolLiveLoopActive = 0;
  int16_t gbolTorvik = 0;
  std::string gstrVersionText;
  std::string gstrCameraDisplayName;
  std::string gstrImageFolder;
  std::string gstrImageFileName;
  // The camera setup dialog frmCamera: its change flags (True -1, cleared
  // by Assign; the geometry flag is gbolCamParChanged); its event guard (2 while its layout is built, 1
  // while a parameter set is loaded, 3 while the main window's recording
  // loop runs, else 0); loaded; Assign running; the live loop's restart
  // after a geometry change; a profile being applied; the frame-rate slider
  // value last set by code; the width, height and frame rate its window
  // editor shows and the editor's sensor pixels per preview pixel.
  int16_t gbolGainChanged = 0;
  int16_t gbolTriggerOptionsChanged = 0;
  int16_t gbolExposureChanged = 0;
  int16_t gbolBlackLevelChanged = 0;
  int16_t gbolLowLightChanged = 0;
  int16_t gbolVymarGainChanged = 0;
  int16_t gbolSlopeChanged = 0;
  int32_t glngCamDialogState = 0;
  int16_t gbolCamSetupOpen = 0;
  int16_t gbolCamSetupAssigning = 0;
  int16_t gbolLiveRestartRequested = 0;
  int16_t gbolApplyingProfile = 0;
  int32_t glngLastFrameRateSlider = 0;
  std::array<int32_t, 3> gaSensorParams{};
  // The analog conversion window and the about box are loaded; the path the
  // settings files window used last in this run (empty at start).
  int16_t gbolADConvParamsOpen = 0;
  int16_t gbolAboutFormLoaded = 0;
  std::string gstrSettingsDialogFile;
  double gdblPreviewScaleX = 1;
  double gdblPreviewScaleY = 1;
  // Set by the main window: the switches "diagnos" or "camdef", the pixel
  // clock factor (1.1), the window runs (cleared when it closes); the
  // recording info text as typed is gstrInfoTextRaw below.
  int16_t gbolDiagnoseMode = 0;
  double gdblPixelClockFactor = 1.1;
  int16_t gbolAppRunning = 0;
  std::string gstrHelpFile;  // the help file of the language in use

  // Set once by the main window's start-up: the program's version text
  // (major.minor.revision) and the camera oscillator in Hz ("oszi=", else
  // 25000000) with its tenth, rounded (the low-light frame divider).
  std::string gstrAppVersion;
  int32_t glngOscillatorHz = 25000000;
  int32_t glngOscillatorHzDiv10 = 2500000;
  // False with the start-up switch "NoCompressionMode"; the pixel clock in
  // MHz of the camera's working set (its start value from start-up).
  int16_t gbolCompressionAllowed = -1;
  double gdblProfilePixelClock = 0;

  // The camera parameter table and its sets: gaCamParSetIndex(t, 0) sets of
  // camera type index t, (t, m + 1) the column of its scan mode m (0 to 3).
  static constexpr int SET_INDEX_ROW = 5;
  CamParTable gaCamPar;
  std::array<std::array<int16_t, SET_INDEX_ROW>, 2> gaCamParSetIndex{};
  std::array<std::string, 2> gaCamTypeNames{"test", ""};
  int16_t gintCamTypeCount = 1;
  int16_t gCamParCamTyp = 0;
  int16_t gCamParScanMode = 0;

  // Frame ranges, the play list and the recording state.
  int32_t glngDisplayFirstFrame = 0;
  int32_t glngDisplayFrameCount = 0;
  PlayList gudtPlayList;
  int16_t gActionState = ACTION_IDLE;
  int16_t gintRecordingMode = 0;
  int16_t recordingFlag = 0;  // the frame marker's flag while a recording runs

  // Character widths of the frame information text by Windows-1252 code.
  std::array<double, 256> gaInfoTextCharWidth{};

  // Grabber, clock base, auto-save and exit.
  int32_t glngClockBase = 0;
  int16_t resizeAllowed = 0;
  int16_t gLastAction = 0;
  int16_t gAutoSaveSequence = 0;
  int16_t gCamParSetCount = 0;
  bool exitDone = false;
  std::string gstrAppExeName;  // the program's file name without extension
  // The trigger dialog is loaded but hidden (True -1); frames kept free at
  // the end of a ring when the frames before the trigger are worked out.
  int16_t gTriggerFormClosed = 0;
  int32_t glngFrameReserve = 0;
  // 1 while an adjustment of the image trigger asked for in the trigger
  // dialog runs (the live loop takes it over and sets it back to 0).
  int16_t gGlintraAdjustState = 0;

  // The parameter records of the setup dialog and the options it sets.
  std::array<CamParRecord, 2> gaCamParRecords{};
  int16_t gTriggerEdge = 0;
  int16_t gSyncInEdge = 0;
  int16_t gSyncInEnabled = 0;
  int16_t gArmOutSelected = 0;
  int16_t gExtTriggerDisabled = 0;  // mirror of "External trigger disabled"
  int16_t gbolCamParChanged = 0;

  // Info lines, labels and the main window's layout values.
  std::string gstrInfoLine1 = " ";
  std::string gstrInfoLine2 = " ";
  bool gbolInfoLineVisible = false;
  std::string gstrIrigTimeText;
  std::string gstrCameraInfoText;
  std::string gstrInfoNumberFormat = "0000.0";
  std::string gstrInfoText;
  // The info text as the operator typed it (one blank at program start).
  std::string gstrInfoTextRaw = " ";
  int32_t glngMaxMainHeight = 0;

  // Display helpers: the marked regions on the main picture and the values
  // the module keeps.
  int32_t glngGlintraRoiId = 0;
  int32_t glngWhiteBalanceRoiId = 0;
  int32_t cutRangeFrom = 0;
  int32_t cutRangeTo = 0;
  int32_t playSingleFrame = 0;
  int16_t liveFlag = 0;
  int32_t glngSliderCorrection = 0;
  chkTime gobjChkTime;

  // State of the service tools.
  bool gTestLoopActive = false;
  CorrectionTable gudtCorrectionTable;
  std::array<int16_t, 6> gaintExchangeParams{};
  int32_t gFrameAddressOffset = 0;
  int32_t glngBadPixelCount = 0;
  bool gbolTwoRows = false;               // chk2rows of the dead-pixel form
  int32_t glngCorrectionColumnCount = 0;  // entry count of column uploads not in mode "O"

  // Module state of the message boxes and of the ini access.
  bool msgBoxOpen = false;
  std::string cameraNamesIniPath;  // computed on first use, then kept
  struct {
    std::string name;  // the camera lock in use
    int32_t handle = 0;
    bool owned = false;
  } cameraLock;
};

AppState& App();
void ResetAppState();

// gaLangText(gLanguage, number); error 9 for a number outside 0..478.
const std::string& LangText(int number);
