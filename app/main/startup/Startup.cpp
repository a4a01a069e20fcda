/*
 * Brings the main window from program start to readiness. Run passes through ten stages in a fixed
 * order: folders and log, presets, instance check, switches, language, information window, adapter
 * and camera selection, connection, menus, first frame. Only the instance check can stop the
 * sequence. The stages share the parsed switches, the connection result and the application state,
 * so a stage relies on what earlier ones stored. Steps that may fail run inside Guarded1 or
 * Guarded2, which report the error and let the start go on.
 */
#include "startup/Startup.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "UiApplication.h"
#include "channel/WaitService.h"
#include "conversions/Timestamp.h"
#include "defaults/CameraDefaults.h"
#include "defaults/StatusIndicators.h"
#include "display/DisplayHelpers.h"
#include "display/InfoLines.h"
#include "exit/EndProgram.h"
#include "files/DataFiles.h"
#include "flat/FlatApis.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBox.h"
#include "forms/Titles.h"
#include "frames/FrameRanges.h"
#include "ini/IniFile.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "memory/RecordingLayout.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/TriggerDialog.h"
#include "params/RecordSettingsFile.h"
#include "servicemenu/ServiceMenu.h"
#include "texts/LanguageFile.h"
#include "texts/ToolTips.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"
#include "window/frmMain.h"

#ifndef TACHYRA_VERSION
// A build may define the version text itself; otherwise the windows and the log show "Version:
// 0.0.0".
#define TACHYRA_VERSION "0.0.0"
#endif

namespace {

// Commands for fnMutex: the handle from the first one is the argument of the second.
constexpr int32_t kMutexCreate = 0;
constexpr int32_t kMutexWait = 2;
constexpr int16_t kConnectCommand = 3;
constexpr int32_t kHotPixelsWanted = 256;
constexpr int32_t kHotPixelFrames = 50;
constexpr int16_t kAutoSaveKey = 17;  // giAutoSave

// The name lives inside the function, so it is constructed on first use. While it is empty,
// SingleInstance forms the name from the program name.
std::string& InstanceLockName() {
  static std::string name;
  return name;
}

// The captions of the menus and labels, column by column as the start-up
// takes them.
struct CaptionEntry {
  // The key of a control in the window model and the number of its text in the language file.
  const char* control;
  int text;
};
const CaptionEntry kCaptionsFirst[] = {
    {"lblSync", 377},        {"mnuADConversion", 341}, {"mnuLoadSDCard", 425}, {"mnuFile", 44},
    {"mnuLoad", 45},         {"mnuLoadRaw", 388},      {"mnuSave", 46},        {"mnuSaveRaw", 389},
    {"mnuExit", 47},         {"mnuSaveAVI", 173},      {"mnuBack", 49},        {"mnuStepBack", 50},
    {"mnuStartRecord", 51},  {"mnuStepForward", 52},   {"mnuForward", 53},     {"mnuLive", 54},
    {"mnuStop", 55},         {"mnuCamera", 56},        {"mnuAdapterSelect", 404}, {"mnuCameraSelect", 403},
    {"mnuCameraSetup", 402}, {"mnuCameraStandby", 406}, {"mnuSave2SDCard", 434}, {"mnuDownloadFirmware", 405},
    {"mnuLoadFactoryProfile", 417}, {"mnuLastRecordingGeo", 456}, {"mnuPlaySettings", 31},
    {"mnuRecordSettings", 32}, {"mnuGammaCorrection", 414}, {"mnuMeasure", 33}, {"mnuDisplayPpin", 34},
    {"mnuMark", 35},         {"mnuMarker(0)", 36},     {"mnuRaw", 37},         {"mnuToolBar", 41},
    {"mnuInfoLine", 42},     {"mnuInfotext", 43},      {"mnuCameraTemp", 392}, {"mnuCrossHair", 407},
    {"mnuLanguage", 137},    {"mnuEnglish", 138},      {"mnuGerman", 139},     {"mnuPlay", 140},
    {"mnuRecord", 141},      {"mnuStartHelp", 142},    {"mnuInfo", 146},       {"mnuProducts", 145},
    {"mnuView", 156},        {"mnuTools", 160},        {"mnuRecordAndDisplay", 223}, {"mnuFastLiveMode", 224},
};
// The camera temperature label, whose colour tells the temperature against
// its limit, shows the name of the menu item that switches it: the label had
// no caption, so its colour had nothing to show on.
const CaptionEntry kCaptionsLast[] = {{"lblSequence", 313}, {"chkAllRings", 314}, {"lblCameraTemp", 392}};

}  // namespace

Startup::Startup(frmMain& w) : m_w(w) {}

void Startup::SetInstanceLockNameForTest(const std::string& name) { InstanceLockName() = name; }

std::string Startup::VersionNumbers() { return TACHYRA_VERSION; }

std::string Startup::DataFolderFor(const std::string& programName, const std::string& value) {
  std::filesystem::path base;
  // The first variable that is set and not empty wins: APPDATA, then XDG_CONFIG_HOME, then
  // ".config" below HOME. Without HOME the result is relative to the current folder.
  if (const char* appData = std::getenv("APPDATA"); appData != nullptr && *appData != '\0') {
    base = appData;
  } else if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home != nullptr ? home : "") / ".config";
  }
  std::string rest = value;
  // The stored value uses backslashes, which are ordinary file name characters outside Windows.
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  // The value is appended as text, so it must bring its own leading separator. With HOME
  // "/home/u", program "app" and value "\1" the result is "/home/u/.config/app/1". Joining it with
  // the path operator would drop the base on Linux, since "/1" counts as an absolute path there.
  return (base / programName).string() + rest;
}

// Takes the log file name anew at every call, so lines go to whichever file is set at that moment;
// the name changes during the start.
void Startup::Log(const std::string& text) { KGRAB::WriteLogEntry(text, LOG_ALWAYS, 0, App().gstrLogFile, 0); }

void Startup::Guarded1(const std::function<void()>& step) {
  try {
    step();
  } catch (const vb::VbError& e) {
    // A path or file access error is passed over without a message; other errors are shown in a
    // box but not logged.
    if (e.Number() == vb::VB_ERR_PATH_FILE_ACCESS) return;
    KGRAB::ShowMsgBox("runtime-error" + vb::Str(e.Number()) + ", " + e.what() + " " + App().gstrDataPath,
                      KGRAB::vbOKOnly, "");
  } catch (const std::exception& e) {
    KGRAB::ShowMsgBox(std::string("runtime-error 0, ") + e.what() + " " + App().gstrDataPath, KGRAB::vbOKOnly, "");
  }
}

// Reports any failure of the step and returns normally. An exception leaves the step at the
// failing statement, so the statements after it in the same lambda are skipped; what must run
// regardless belongs in a call of its own. Errors other than VbError are reported with number 0.
void Startup::Guarded2(const std::function<void()>& step) {
  int32_t number = 0;
  std::string description;
  try {
    step();
    return;
  } catch (const vb::VbError& e) {
    number = e.Number();
    description = e.what();
  } catch (const std::exception& e) {
    description = e.what();
  }
  const std::string text = "runtime-error " + vb::Str(number) + ", " + description + " " + m_langDatPath;
  // Logged before the box opens, because the box holds the start until it is answered.
  Log(text);
  KGRAB::ShowMsgBox(text, KGRAB::vbOKOnly, App().gstrMsgTitle);
}

void Startup::ProgressStep() { CamControl::StepProgress(vb::VB_TRUE, vb::VB_FALSE); }

void Startup::UnloadForm(const char* name) {
  // The window may be unregistered or not loaded; in both cases nothing happens, so callers need
  // not check.
  if (Form* form = Forms().Find(name); form != nullptr && form->IsLoaded()) form->Unload();
}

void Startup::Run() {
  FoldersAndLog();
  Presets();
  // EndProgram was already called when this is false, and no later stage may touch the switches,
  // the windows or the camera.
  if (!SingleInstance()) return;
  CommandLineSwitches();
  LanguageAndIdentity();
  InformationWindow();
  Selection();
  Connection();
  ControlsAndMenus();
  FirstFrameAndEnd();
}

// Steps 1 to 4.
void Startup::FoldersAndLog() {
  AppState& app = App();
  // A provisional file in the program folder, for lines written before the data folder is known.
  app.gstrLogFile = app.gstrAppPath + "/qktest.log";
  app.gbolfrmMainLoaded = vb::VB_TRUE;
  app.gbolAppRunning = vb::VB_TRUE;
  // Parsed before anything else is decided, because "Torvik" chooses the data folder. The other
  // switches wait in m_switches for their stages.
  m_switches = ParseCommandLine(app.gstrCommandLine);
  app.gbolTorvik = vb::ToVbBool(m_switches.gbolTorvik);
  if (app.gbolTorvik != 0) {
    app.gstrDataPath = app.gstrAppPath;
  } else {
    // Set beforehand as well as passed as the default, so the value is also there when reading the
    // file throws.
    std::string value = "\\1";
    Guarded1([&] { value = IniFile::ReadIniString("directories", "inifiles", "\\1", app.gstrAppPath + "/directory.ini"); });
    Guarded1([&] {
      std::error_code ec;
      std::filesystem::create_directories(DataFolderFor(app.gstrAppExeName, ""), ec);
      // create_directories reports through the error code, and an existing folder is no error.
      // Throwing turns a real failure into something Guarded1 can show.
      if (ec) throw vb::VbError(vb::VB_ERR_PATH_NOT_FOUND, ec.message());
    });
    app.gstrDataPath = DataFolderFor(app.gstrAppExeName, value);
    Guarded1([&] {
      std::error_code ec;
      std::filesystem::create_directories(app.gstrDataPath, ec);
      if (ec) throw vb::VbError(vb::VB_ERR_PATH_NOT_FOUND, ec.message());
    });
    Guarded1([] { KGRAB::EnsureDataFiles(); });
  }
  // From here on the log lies in the data folder, until a "log_file=" switch names another file.
  app.gstrLogFile = app.gstrDataPath + "/qktest.log";
}

// Steps 5 and 6.
void Startup::Presets() {
  // The frame source is set first because the gamma menu state at the end is looked up by it. If a
  // statement here fails, the later ones of this block are left out, but the hot pixel presets
  // below still run.
  Guarded2([&] {
    auto& vers = Cam().CamVers;
    vers.gFrameSource = FRAME_SOURCE_CAMERA;
    vers.gaFrameSourceSteps[FRAME_SOURCE_CAMERA].fill(1);
    Files().EnsureSequenceTables();
    CamControl::SetDefaultCamPar(2);
    Frames().LoadGammaSettings();
    Frames().BuildGammaTable(Frames().Gamma(FRAME_SOURCE_CAMERA), FRAME_SOURCE_CAMERA);
    m_w.Model()("mnuGammaCorrection").checked = Frames().GammaEnabled(vers.gFrameSource);
  });
  Guarded2([&] {
    Cam().CamVers.lngControlMode = 0;
    App().gFrameAddressOffset = 0;
    Frames().PresetHotPixelSearch(kHotPixelsWanted, kHotPixelFrames);
  });
}

// Step 24, taken before the data folder is touched: another running
// instance ends this one, unless the service menu is asked for.
bool Startup::SingleInstance() {
  AppState& app = App();
  // Diagnose mode counts here too: mnuTestVisible is true for "Servicemenu", "diagnos" and
  // "camdef", and then no mutex is created or tested.
  if (m_switches.mnuTestVisible()) return true;
  const std::string name = InstanceLockName().empty() ? "Tachyra instance " + app.gstrAppExeName : InstanceLockName();
  // Remembered for the life of the process, so a second Startup object with the same name is not
  // taken for another instance. A different name goes through the mutex again.
  static int32_t held = 0;
  static std::string heldName;
  if (held != 0 && heldName == name) return true;
  int32_t handle = 0;
  int32_t owned = 0;
  try {
    handle = FlatApis::fnMutex(kMutexCreate, 0, name.c_str(), 0);
    if (handle != 0) owned = FlatApis::fnMutex(kMutexWait, handle, nullptr, 0);
  } catch (const vb::VbError&) {
    return true;  // without the mutex library nothing can tell
  }
  // The start goes on in two cases: no mutex could be created, so there is nothing to compare, or
  // the wait gave it to this instance. The handle is kept and not released here.
  if (handle == 0 || owned != 0) {
    held = handle;
    heldName = name;
    return true;
  }
  // The texts of the chosen language, as the language steps read them.
  ReadLanguageChoice();
  // The regular language stage comes after this check, so the text file has to be chosen and
  // loaded here before LangText can supply the message and its title.
  app.gstrLangTextFile = KGRAB::LanguageTextFilePath(app.gLanguage);
  KGRAB::LoadLanguageFile();
  app.gstrMsgTitle = LangText(TEXT_MSG_TITLE);
  KGRAB::ShowMsgBox(LangText(TEXT_SECOND_INSTANCE), KGRAB::vbCritical, app.gstrMsgTitle);
  KGRAB::EndProgram();
  return false;
}

// Steps 7 to 13.
void Startup::CommandLineSwitches() {
  AppState& app = App();
  auto& m = m_w.Model();
  const auto& s = m_switches;
  Guarded2([&] {
    // Must come before the "Start" line below, which otherwise goes to the log in the data folder.
    if (s.logFileGiven) app.gstrLogFile = s.gstrLogFile;
    m("mnuTest").visible = false;
    app.glngLogMaxSize = s.glngLogMaxSize;
  });
  Log("Start " + app.gstrAppExeName + ".exe, ");
  Guarded2([&] {
    app.glngIIFAddress = s.glngIIFAddress;
    app.glngOscillatorHz = s.glngOscillatorHz;
    app.glngOscillatorHzDiv10 = s.glngOscillatorHzDiv10;
    Log("Oszillator frequency = " + vb::Str(app.glngOscillatorHz));
  });
  Guarded2([&] {
    app.gdblPixelClockFactor = PIXEL_FACTOR;
    m.gSourceFirstFrame = 1;
    double date = 0;
    CamControl::FormatTimestamp(CamControl::TS_READ_RECORD_TIME, "", date, 0);
    CamControl::FormatTimestamp(CamControl::TS_READ_REFERENCE_TIME, "", date, 0);
  });
  // The parser only collected these errors. They are raised again here, after the log file is
  // settled, one guarded call apiece, so that two bad values give two log lines and two messages.
  // For "oszi=3000000000" the frequency stays at 25000000.
  for (const auto& error : s.errors) {
    Guarded2([&] { throw vb::VbError(error.number, "value of " + error.keyword); });
  }
  Guarded2([&] {
    auto& vers = Cam().CamVers;
    // Without the switch the number already in the application state is left alone, instead of
    // being replaced by the record's 0.
    if (s.deviceGiven) app.gDeviceNumber = s.gDeviceNumber;
    vers.bolMultiSequenceAllowed = vb::ToVbBool(s.bolMultiSequenceAllowed);
    vers.bolGlintraAllowed = vb::ToVbBool(s.bolGlintraAllowed);
    app.gLogFlags = 0;
    m("mnuSettings").visible = s.mnuSettingsVisible();
    if (s.servicemenu) m("mnuTest").visible = true;
    // Done before getTestmenuFromInifile runs below, so that menu states from an earlier service
    // session are not picked up. A failed removal is ignored.
    if (s.deleteTestMenuIni()) {
      std::error_code ignored;
      std::filesystem::remove(ServiceMenu::getTestmenuInifileName(), ignored);
    }
    app.gstrIdentOverride = s.gstrIdentOverride;
    m("mnuBayerBinning").visible = s.mnuBayerBinningVisible();
    m("mnuFilter").visible = s.mnuFilterVisible();
    app.gLogFlags = s.gLogFlags;
    if (s.logGrabItem) app.gaServiceMenuState[ServiceMenu::ITEM_LOG_GRAB] = vb::VB_TRUE;
    if (s.logCameraItem) app.gaServiceMenuState[ServiceMenu::ITEM_LOG_CAMERA] = vb::VB_TRUE;
    app.gbolDoubleSpeed = vb::ToVbBool(s.gbolDoubleSpeed);
    m("mnuRecordingLoop").visible = s.mnuRecordingLoopVisible();
    app.gbolCompressionAllowed = vb::ToVbBool(s.gbolCompressionAllowed);
    m("mnuLoadSDCard").visible = s.mnuLoadSDCardVisible();
    m("mnuDownloadFirmware").visible = s.mnuDownloadFirmwareVisible();
    m("mnuLastRecordingGeo").visible = true;
    // The menu was hidden further up and is shown by either switch; neither test hides it again.
    if (s.gbolDiagnose) m("mnuTest").visible = true;
    app.gbolDiagnoseMode = vb::ToVbBool(s.gbolDiagnose);
  });
  Guarded2([&] { ServiceMenu::getTestmenuFromInifile(m, s.gbolDiagnose); });
  Guarded2([&] { Files().SetCommandLineSwitches(s.bolMultiAutoSave, s.bolStartRecordAfterPowerUp, s.gTestRaw); });
  app.gStartRecordAfterPowerUp = s.bolStartRecordAfterPowerUp ? 1 : 0;
  Guarded2([&] {
    Files().LoadAutoSaveParams();
    // A stored automatic save mode holds only together with "MultiAutoSave". Without the switch it
    // is set to 0 and written back, so the next start reads 0 as well. The state is shown
    // afterwards, so it reflects the corrected mode.
    if (Files().AutoSaveMode() != 0 && !s.bolMultiAutoSave) {
      Files().SetAutoSaveMode(0);
      Files().SaveAutoSaveParam(kAutoSaveKey);
    }
    KGRAB::ShowAutoSaveState();
  });
  Guarded2([&] { m_w.ShowMIFAddress(); });
  m_w.Sync();
}

// Step 14's LANG.DAT: the statements that fail report one by one, and the
// language stays English.
void Startup::ReadLanguageChoice() {
  AppState& app = App();
  // English is set before the file is touched, so every failure below leaves it in place.
  app.gLanguage = 0;
  // Guarded2 appends this path to its messages; it is cleared at the end so that later errors do
  // not name this file.
  m_langDatPath = app.gstrDataPath + "/LANG.DAT";
  // The file is looked up regardless of upper and lower case, since names differ by case on some
  // file systems.
  std::filesystem::path file = qv::platform::FindWithoutCase(qv::platform::FromStoredPath(app.gstrDataPath), "LANG.DAT");
  std::ifstream in;
  Guarded2([&] {
    in.open(file, std::ios::binary);
    if (!in) throw vb::VbError(vb::VB_ERR_FILE_NOT_FOUND);
  });
  std::string first;
  Guarded2([&] {
    // With a missing file the opening step reports "not found" and this step then reports a bad
    // file number, so two messages appear. The last step only checks is_open and stays silent.
    if (!in.is_open()) throw vb::VbError(vb::VB_ERR_BAD_FILE_NAME_OR_NUMBER);
    if (!std::getline(in, first)) throw vb::VbError(vb::VB_ERR_INPUT_PAST_END);
  });
  // Keeps the first field: "1,0" becomes "1". The stream is binary, so a carriage return can
  // remain at the end of the line and is cut too; with neither character the whole line stays.
  first = first.substr(0, first.find_first_of(",\r"));
  Guarded2([&] {
    if (in.is_open() && vb::Val(first) == 1.0) app.gLanguage = 1;
  });
  m_langDatPath.clear();
}

// Steps 14 to 23.
void Startup::LanguageAndIdentity() {
  AppState& app = App();
  auto& m = m_w.Model();
  // Marks the start as under way; ControlsAndMenus clears it after the first frames and captions
  // are in place.
  app.gbolStartingUp = 1;
  // Also needed when SingleInstance let the start go on, as that path does not read the language.
  ReadLanguageChoice();
  m("mnuEnglish").checked = app.gLanguage == 0;
  m("mnuGerman").checked = !m("mnuEnglish").checked;
  m("mnuBayerBinning").visible = false;
  app.gstrImageFolder = "c:\\M_Bilder";
  app.gstrImageFileName.clear();
  app.gstrCamFile = app.gstrDataPath + "/CORVA.CAM";
  // Any value other than 1 means English, for the texts as well as for the help file.
  if (app.gLanguage != 1) {
    app.gstrLangTextFile = app.gstrAppPath + "/CORVAeng.txt";
    app.gstrHelpFile = app.gstrAppPath + "/kv_kestra_e.chm";
  } else {
    app.gstrLangTextFile = app.gstrAppPath + "/CORVAger.txt";
    app.gstrHelpFile = app.gstrAppPath + "/kv_kestra_d.chm";
  }
  // The buttons of the message boxes and the common dialogs speak the
  // program's language too.
  qv::ui::UseStandardTexts(app.gLanguage == 1 ? QLocale::German : QLocale::English);
  if (KGRAB::LoadLanguageFile() != 0) {
    // Fixed English text, because the language file that would supply a translation is the one
    // that failed to load.
    KGRAB::ShowMsgBox("text-file " + app.gstrLangTextFile + " not found!", KGRAB::vbCritical, app.gstrMsgTitle);
  }
  m_w.TakeApplicationIcon();
  app.gbolFormNonVisible = vb::ToVbBool(m_switches.gbolFormNonVisible);
  app.gbolFormMinimized = vb::ToVbBool(m_switches.gbolFormMinimized);
  if (m_w.InfoVisible()) {
    m_w.Info().Load();
    m_w.Info().Model()("imgLogo").picture = "icon";
  }
  Guarded2([&] {
    // The titles are fetched before SetAllWindowTitles is called further down, and after the
    // language file was loaded.
    app.gstrMainTitle = LangText(TEXT_APP_TITLE);
    app.gstrMsgTitle = LangText(TEXT_MSG_TITLE);
    app.gstrCameraDisplayName = LangText(TEXT_CAMERA_DISPLAY_NAME);
  });
  app.gstrAppVersion = VersionNumbers();
  app.gstrVersionText = "Version: " + app.gstrAppVersion;
  Log("Init  " + app.gstrAppExeName + ".exe, " + app.gstrVersionText);
  app.gstrInfoText = " ";
  Guarded2([] { KGRAB::SetAllWindowTitles(); });
  m("mnuCameraStandby").visible = false;
  m("mnuSave2SDCard").visible = false;
  m_w.Sync();
}

// Steps 25 to 27.
void Startup::InformationWindow() {
  AppState& app = App();
  m_w.Model()("mnuCameraSelect").visible = true;
  if (m_w.InfoVisible()) {
    frmInfo& info = m_w.Info();
    info.Load();
    // Guarded on its own, so a missing text costs only this caption and the window still appears
    // with its version.
    Guarded2([&] { info.Model()("LBLiNFO").caption = LangText(TEXT_CONNECTING); });
    info.Model()("lblVersion").caption = app.gstrVersionText;
    info.Sync();
    info.Show(&m_w);
  }
  m_w.Sync();
  ProgressStep();
}

// Steps 28 to 30.
void Startup::Selection() {
  AppState& app = App();
  WaitService& waits = CamControl::Waits();
  std::string adapter;
  // If reading throws, the address stays empty and the selection window is offered just as when
  // none is stored.
  Guarded2([&] { adapter = IniFile::ReadAdapterMAC(); });
  if (adapter.empty()) {
    if (Form* select = Forms().Find("frmAdapterSelect")) {
      select->Show(&m_w);
      // Show does not wait for the user, so the start polls the window's open flag. Handling
      // events inside the loop is essential: it runs on the thread that serves the window, and
      // without them the flag could not change.
      waits.DoEvents();
      while (app.gbolAdapterSelectOpen != 0) waits.DoEvents();
    }
  }
  std::string mac;
  bool needed = false;
  Guarded2([&] {
    mac = IniFile::ReadCameraMAC();
    // A result of 0 means that the camera's lock could not be taken, so another camera has to be
    // chosen. An empty address is not locked at all.
    if (!mac.empty() && IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, mac) == 0) {
      app.gstrCameraSelectReason = LangText(TEXT_CAMERA_IN_USE);
      needed = true;
    }
    // Read again after the lock attempt. An empty address now replaces the "in use" reason with
    // "no camera", so the window shows the later finding.
    mac = IniFile::ReadCameraMAC();
    if (mac.empty()) {
      app.gstrCameraSelectReason = LangText(TEXT_NO_CAMERA);
      needed = true;
    }
  });
  if (needed) {
    if (Form* select = Forms().Find("frmCameraSelect")) {
      select->Show(&m_w);
      while (app.gbolCameraSelectOpen != 0) waits.DoEvents();
    }
  }
  // Reads the address afresh, because the selection window may have stored a different one.
  Guarded2([&] { Log("MAC address of camera in use: " + IniFile::ReadCameraMAC()); });
}

// Steps 31 to 33.
void Startup::Connection() {
  AppState& app = App();
  auto& m = m_w.Model();
  app.gActionState = ACTION_IDLE;
  m.gbolPlayMenusEnabled = true;
  m_w.SetCurrentFrame(1);
  // The default is set before the record settings are loaded, and both before the camera is
  // connected.
  Cam().CamVers.lngTrailerCount = FRAMES_AFTER_TRIGGER;
  Guarded2([] { KGRAB::LoadRecordSettingsFile(); });
  // FirstFrameAndEnd takes 0 as a working connection. Other values do not stop the start; they
  // only rule out the live frame and the recording after power-up.
  m_connection = m_w.InitGrabberCamera(true, kConnectCommand, true);
}

// Steps 34 to 46.
void Startup::ControlsAndMenus() {
  AppState& app = App();
  auto& m = m_w.Model();
  app.gGlintraAdjustState = 0;
  m("vsbZoom").value = 1000;
  m("txtZoom").visible = false;
  Guarded2([] {
    // The range is set to run from frame 1 to the value of AccessFrameRange(3) before the slider
    // shows it; reversing the order would display the old range.
    KGRAB::CutRangeFrom(1);
    KGRAB::CutRangeTo(Trigger().AccessFrameRange(3));
    Frames().ShowCutRangeOnSlider();
    KGRAB::PlaySingleFrame(1);
  });
  m.gPlayMode = 0;
  m.gPlayDelay = 0;
  m_w.SetMenuStateStop();
  for (const char* label : {"lblMeasureResult", "lblDigStatus", "lblAnalogStatus"}) m(label).caption.clear();
  m("lblStatus").foreColor = MainWindowModel::COLOR_GREEN;
  UnloadForm("frmCamera");
  m_w.InitInfoline();
  for (const CaptionEntry& entry : kCaptionsFirst) {
    // One guarded call per caption: a text that cannot be found leaves that one control unlabelled
    // and the rest of the table is still worked through.
    Guarded2([&] { m(entry.control).caption = LangText(entry.text); });
  }
  m("mnuLoadSDCard").visible = m_switches.gbolSDCardLoadingAllowed;
  for (const CaptionEntry& entry : kCaptionsLast) {
    Guarded2([&] { m(entry.control).caption = LangText(entry.text); });
  }
  m_w.Sync();
  ProgressStep();
  UnloadForm("frmCamera");
  Guarded2([&] {
    m_w.SetCurrentFrame(Frames().LastShownFrame());
    KGRAB::PlaySingleFrame(m_w.CurrentFrame());
  });
  // Cleared only now, so the frame, cut range and caption calls above still run with the start
  // marked as under way, while the status bar update below does not.
  app.gbolStartingUp = 0;
  ProgressStep();
  Guarded2([] { KGRAB::UpdateStatusBar(); });
  UnloadForm("frmPlay");
  // The click handler is called directly to set up this mode, and the unchecked state gives it a
  // defined starting point.
  m("mnuRecordAndDisplay").checked = false;
  m_w.mnuRecordAndDisplay_Click();
  Guarded2([] { KGRAB::UpdateFrameRangeControls(); });
  ProgressStep();
  // The information window has stayed open since InformationWindow, through the selection and the
  // connection.
  m_w.Info().Unload();
  Guarded2([] {
    auto& vers = Cam().CamVers;
    int32_t last = 0;
    // The second argument receives a value that is not needed here; only the returned count is
    // kept.
    vers.lngFramesBeforeTrigger = KGRAB::FrameCountBetween(vers.lngTrailerCount, last);
  });
  Frames().LoadFilterModes();
}

// Steps 47 to 52.
void Startup::FirstFrameAndEnd() {
  AppState& app = App();
  auto& m = m_w.Model();
  auto& vers = Cam().CamVers;
  FrameReadout& frames = Frames();
  frames.ReadAndShowFrame(0, FC_SOURCE_CAMERA);
  // A live frame is taken only with a working connection, synchronisation input off and no
  // power-up recording pending.
  if (m_connection == 0 && app.gSyncInEnabled == 0 && vers.bolPowerUpRecording == 0) {
    frames.ShowOneLiveFrame();
    // The status line after the first live frame, as a reconnection shows
    // it: a read of the connection that timed out left "Timeout" there,
    // and step 38 had turned it green.
    m_w.doDisplayRecordStatus();
  }
  m_w.Sync();
  Guarded2([] { KGRAB::SetToolTips(0); });
  m("mnuCrossHair").visible = (app.gLogFlags & FLAG_SERVICE) != 0;
  m_w.Sync();
  CamControl::Waits().DoEvents();
  m("lblInfo2").visible = false;
  Guarded2([] {
    Files().LoadAutoSaveParams();
    Files().SetRawData(0);
  });
  vers.gFrameSource = FRAME_SOURCE_CAMERA;
  if (vers.bolPowerUpRecording != 0) {
    // The request is cleared before the status is read, so it is used up even if that read fails.
    // A failed read leaves the status at 0 and the record timer is not started.
    vers.bolPowerUpRecording = vb::VB_FALSE;
    int32_t status = 0;
    Guarded2([&] { status = CamControl::ReadCameraStatusWord(); });
    if (status > 0) m_w.StartRecordTimer();
  } else if (Files().StartRecordAfterPowerUp() && m_connection == 0) {
    // Reached only when no power-up recording was pending, so the timer is started at most once
    // here.
    m_w.StartRecordTimer();
  }
  // Hiding and minimising wait until the frames and menus are set up. With both switches the
  // window is hidden first and then minimised.
  if (app.gbolFormNonVisible != 0) m_w.Hide();
  if (app.gbolFormMinimized != 0) m_w.SetWindowState(Form::vbMinimized);
  m_w.Sync();
  // Set as the very last step, so code that tests it finds every stage finished; it is not reached
  // when a second instance ends.
  app.gbolStartupDone = vb::VB_TRUE;
}
