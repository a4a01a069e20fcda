#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "SetupControls.h"

// The endurance form's counters and what shows them: the live counter table
// by kind and scope, the record counters, the status colours of the two
// tests, the resets and the result lines appended to the camera's result
// file "ct_" + the MAC's last 8 characters + ".txt" in the data folder.
// Works on the form's controls; user-interface thread only.
class TestResults {
 public:
  // Kinds of alngLiveCount and its scopes.
  enum LiveKind { LIVE_OK = 0, LIVE_TIMEOUT = 1, LIVE_MARKER = 2, LIVE_CYCLES = 3, LIVE_REPORTED = 4 };
  enum Scope { GEOMETRY = 0, ALL = 1 };
  // Test modes of setActualTestMode.
  enum Mode { MODE_NONE = 0, MODE_LIVE = 1, MODE_LIVE_ERROR = 2, MODE_RECORD = 3, MODE_RECORD_ERROR = 4 };
  static constexpr uint32_t kGreen = 0x0000FF00, kRed = 0x000000FF, kButtonFace = 0x8000000F;

  explicit TestResults(SetupControls& controls) : m_c(controls) {}

  std::array<std::array<int32_t, 2>, 5> alngLiveCount{};
  int32_t lngTestMode = MODE_NONE;
  int32_t lngCyclesSinceToggle = 0;
  int32_t lngRecCycles = 0, lngRecTsErrors = 0, lngRecReadErrors = 0, lngRecMarkerErrors = 0, lngRecIifErrors = 0;
  int32_t lngRecCyclesOfSetting = 0, lngRecCyclesReported = 0;
  int32_t lngTsChecked = 0, lngTsWrong = 0, lngTsWrongReported = 0;

  // Colours the two status labels and makes enuMode the test mode (an
  // error mode leaves mode and argument 0).
  void setActualTestMode(int32_t& enuMode);
  void setActualTestMode(int32_t&& enuMode) { setActualTestMode(enuMode); }
  // The current geometry's live counters (all of them with bolClearAll)
  // become 0 and show it.
  void ClearCounterResetTest(bool bolClearAll);
  // "reset counter" beyond the SD test's counters.
  void ResetAll();
  // Result line kinds 1 to 9.
  void writeTestCycleResults(int32_t kind);
  std::string ResultFile() const;

  // The labels of the counters.
  void ShowLiveCounters();
  void ShowDetectResults();
  void ShowRecordCounters();
  void ShowToggleCount();
  // The identity part of the start lines.
  static std::string IdentityPart();
  // "left/top=" ... " fps" without the frame rate's unit: "0/0, 1280x1024, 500".
  static std::string GeometryPart();

 private:
  std::string OutcomePart(int scope) const;
  std::string DetectionLine() const;
  std::string RecordLine(const std::string& head);
  void Write(const std::string& line) const;

  SetupControls& m_c;
};
