/*
 * Passes named parameters to the grabber and logs the calls, scales the clock base, saves recorded
 * sequences and filters typed keys. The clock base, the resize flag and the last action live in
 * the shared AppState. The automatic save depends on that last action: it starts only from the
 * recorded state and marks its own state while it runs.
 */
#include "GrabberParams.h"

#include "AppState.h"
#include "UiServices.h"
#include "flat/FlatApis.h"
#include "forms/MessageBox.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "neighbours/CameraControl.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/TriggerDialog.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace KGRAB {

namespace {

constexpr int32_t kDefaultClockBase = 1005;
constexpr int16_t kLastActionRecorded = 2;
constexpr int16_t kLastActionAutoSave = 7;
constexpr int16_t kKeyBackspace = 8;

bool IsDigit(int16_t key) { return key >= '0' && key <= '9'; }

// Clears the caller's key as well as the result, so the refused character is gone in both.
int16_t Refuse(int16_t& keyAscii) {
  keyAscii = 0;
  qv::ui::Ui().Beep();
  return 0;
}

}  // namespace

int32_t SetGrabberParam(const std::string& name, int32_t value) {
  return KgrabSetParamLogged(name, std::to_string(value), App().gDeviceNumber);
}

int32_t KgrabSetParamLogged(const std::string& name, const std::string& value, int32_t deviceNumber) {
  int32_t result = FlatApis::kgrab_setparam(name.c_str(), value.c_str(), deviceNumber);
  // A successful call is logged only if the flags already hold one of the two bits tested below.
  int32_t category = App().gLogFlags;
  if (result != 0) category |= LOG_GRAB;
  if ((category & (LOG_DEBUG | LOG_GRAB)) != 0) {
    WriteLogEntry(
        "kgrab_setparam (" + name + "," + value + "," + vb::Str(deviceNumber) + "), lngRC = " + vb::Str(result),
        category, 0, App().gstrLogFile, 0);
  }
  return result;
}

void SetClockBase(int32_t value) { App().glngClockBase = value; }

int32_t GetClockBaseScaled() {
  // With no base set and a factor of 2 this is (1005 + 1.005) x 2 = 2012.01, rounded to 2012.
  double b = App().glngClockBase != 0 ? App().glngClockBase : kDefaultClockBase;
  return vb::CLng((b + b / 1000.0) * Camera().GetModeFactor(false));
}

bool RunAutoSaveAction(int16_t& freeDiskSpaceFlag) {
  AppState& app = App();
  if (Files().AutoSaveMode() != 1 || app.gLastAction != kLastActionRecorded) return false;
  Files().SetFileDialogSaveMode(true);
  app.gLastAction = kLastActionAutoSave;
  int32_t result = 0;
  int32_t framesStored = 0;
  int32_t sequences = Trigger().GetSequenceCount();
  for (int32_t s = 0; s < sequences; ++s) {
    // The sequence number is put into the shared state before the save call for that sequence.
    app.gAutoSaveSequence = static_cast<int16_t>(s);
    int32_t framesNow = 0;
    Main().SetFrameSliderEnabled(false);
    result = Files().DoRawDataAutoSaveFileActions(0, freeDiskSpaceFlag, "", framesStored, framesNow);
    // Enabled again before the result is tested, so a failed save does not leave the slider
    // disabled.
    Main().SetFrameSliderEnabled(true);
    // Adds to the total given to the next call: after sequences of 100 and 50 frames the third
    // call receives 150.
    framesStored += framesNow;
    // A failure ends the run; a 1 (the frames are stored, the disk is
    // nearly full) goes on, as only the last sequence's call closes the file.
    if (result < 0) break;
  }
  // Goes back to the recorded state only if nothing else has changed the action during the saves.
  if (app.gLastAction == kLastActionAutoSave) app.gLastAction = kLastActionRecorded;
  // Also the result when there are no sequences, as the loop then never runs.
  if (result == 0) return true;
  if (result == 1) ShowMsgBox(LangText(12), vbExclamation, app.gstrMsgTitle);
  if (result == -3) ShowMsgBox(LangText(11), vbExclamation, app.gstrMsgTitle);
  return false;
}

int16_t KeyAsciiDigitsOnly(int16_t& keyAscii) {
  if (keyAscii == kKeyBackspace || IsDigit(keyAscii)) return keyAscii;
  return Refuse(keyAscii);
}

int16_t KeyAsciiDecimalChars(int16_t& keyAscii) {
  if (keyAscii == kKeyBackspace || IsDigit(keyAscii) || keyAscii == '.' || keyAscii == ',') return keyAscii;
  return Refuse(keyAscii);
}

int16_t KeyAsciiDecimal(int16_t& keyAscii, bool integerOnly) {
  if (keyAscii == kKeyBackspace || IsDigit(keyAscii)) return keyAscii;
  if (!integerOnly && (keyAscii == ',' || keyAscii == '.')) {
    // The point is rewritten in the caller's key too, so "1.5" is typed as "1,5".
    keyAscii = ',';
    return keyAscii;
  }
  return Refuse(keyAscii);
}

int16_t ResizeAllowed(int16_t command, int16_t value) {
  // Reading leaves the flag alone; a command other than 0 and 1 changes nothing and gives 0.
  if (command == 0) return App().resizeAllowed;
  if (command == 1) App().resizeAllowed = value;
  return 0;
}

std::string GetEmptyText(int32_t baudRate) {
  (void)baudRate;
  return {};
}

}  // namespace KGRAB
