#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The program's command line: keyword switches found anywhere in one text.
// ParseCommandLine reads every switch into one record; the start-up applies
// its fields in its own order. Plain values, no lock: the start-up owns it.
struct CommandLineSwitches {
  static constexpr int32_t DEFAULT_LOG_MAX_BYTES = 10240 * 1024;
  static constexpr int32_t DEFAULT_OSCILLATOR_HZ = 25000000;
  static constexpr int32_t MIN_IIF_ADDRESS = 2048;

  std::string gstrCommandLine;

  // "Torvik": the data folder is the program folder.
  bool gbolTorvik = false;
  // "log_file=": the log file, only when a blank follows somewhere after it.
  bool logFileGiven = false;
  std::string gstrLogFile;
  // "log_len=" megabytes as bytes, limited to the 32-bit range.
  int32_t glngLogMaxSize = DEFAULT_LOG_MAX_BYTES;
  // "IIFAdr=" (0 below 2048), "oszi=" and its tenth.
  int32_t glngIIFAddress = 0;
  int32_t glngOscillatorHz = DEFAULT_OSCILLATOR_HZ;
  int32_t glngOscillatorHzDiv10 = DEFAULT_OSCILLATOR_HZ / 10;
  // "Device=": the grabber device number, kept as it is without the switch.
  bool deviceGiven = false;
  int32_t gDeviceNumber = 0;
  // "NoMultisequence", "NoGlintra".
  bool bolMultiSequenceAllowed = true;
  bool bolGlintraAllowed = true;
  // "Servicemenu": service menu and settings item shown, "Testmenu.ini" kept.
  bool servicemenu = false;
  // "ident": the rest of the line from the sixth character of the keyword.
  std::string gstrIdentOverride;
  // The log switches, FLAG_NOT_FAST_LIVE cleared after them; "log_grab" and
  // "log_camera" also mark the service-menu items 7 and 8.
  int32_t gLogFlags = 0;
  bool logGrabItem = false;
  bool logCameraItem = false;
  // "service".
  bool service = false;
  bool gbolDoubleSpeed = false;
  bool messe = false;
  bool gbolCompressionAllowed = true;
  bool gbolSDCardLoadingAllowed = true;
  bool download = false;
  bool repair = false;  // tested, changes nothing
  bool gbolDiagnose = false;
  bool gTestRaw = false;
  bool bolMultiAutoSave = false;
  bool bolStartRecordAfterPowerUp = false;
  bool gbolFormNonVisible = false;
  bool gbolFormMinimized = false;

  // Menu items the switches show or hide.
  bool mnuTestVisible() const { return servicemenu || gbolDiagnose; }
  bool mnuSettingsVisible() const { return servicemenu; }
  bool deleteTestMenuIni() const { return !servicemenu; }
  bool mnuBayerBinningVisible() const { return service; }
  bool mnuFilterVisible() const { return service; }
  bool mnuRecordingLoopVisible() const { return messe; }
  bool mnuLoadSDCardVisible() const { return gbolSDCardLoadingAllowed; }
  bool mnuDownloadFirmwareVisible() const { return download; }

  // Run-time errors met while reading values (a number beyond a Long): the
  // number and the switch; the value then keeps its default.
  struct Error {
    int32_t number = 0;
    std::string keyword;
  };
  std::vector<Error> errors;
};

// Reads every switch of the text.
CommandLineSwitches ParseCommandLine(const std::string& commandLine);

// The program's command line text: its arguments joined by one blank.
std::string CommandLineText(int argc, const char* const* argv);
