#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "startup/CommandLine.h"

class frmMain;

// The start-up of the application, run by the main window's load handler
// before the window is first shown: folders and log, presets, the command
// line, language and help, the single instance, the information window, the
// adapter and camera selection, the connection, the menus, the first live
// frame and the recording at start. Each step's run-time fault is handled as
// its phase says and the next step runs. User-interface thread only.
class Startup {
 public:
  static constexpr int TEXT_SECOND_INSTANCE = 2;
  static constexpr int TEXT_CONNECTING = 3;
  static constexpr int TEXT_APP_TITLE = 155;
  static constexpr int TEXT_MSG_TITLE = 164;
  static constexpr int TEXT_CAMERA_IN_USE = 289;
  static constexpr int TEXT_NO_CAMERA = 293;
  static constexpr int TEXT_CAMERA_DISPLAY_NAME = 357;
  static constexpr double PIXEL_FACTOR = 1.1;
  static constexpr int32_t FRAMES_AFTER_TRIGGER = 40;

  explicit Startup(frmMain& w);
  // Form_Load: every step in order.
  void Run();

  // The data folder for "inifiles" `value` (either separator): the user's
  // application-data folder ($APPDATA, else $XDG_CONFIG_HOME, else
  // ~/.config) + "/" + the program's name + the value.
  static std::string DataFolderFor(const std::string& programName, const std::string& value);
  // The program's version as "major.minor.revision".
  static std::string VersionNumbers();

  // Test equipment: the name of the lock that refuses a second instance
  // (by default one per program name); inert unless a test sets it.
  static void SetInstanceLockNameForTest(const std::string& name);

 private:
  void FoldersAndLog();
  void Presets();
  bool SingleInstance();
  void CommandLineSwitches();
  void LanguageAndIdentity();
  void InformationWindow();
  void Selection();
  void Connection();
  void ControlsAndMenus();
  void FirstFrameAndEnd();

  // Error handling 1 (folders) and 2 (everything after): the step's fault
  // is reported and the start-up goes on.
  void Guarded1(const std::function<void()>& step);
  void Guarded2(const std::function<void()>& step);
  void Log(const std::string& text);
  void ReadLanguageChoice();
  void ProgressStep();
  void UnloadForm(const char* name);

  frmMain& m_w;
  ::CommandLineSwitches m_switches;
  std::string m_langDatPath;  // set while step 14 reads it
  int32_t m_connection = 0;
};
