/*
 * Checks the marker words in the information field of a frame when the matching service menu items
 * are on, and reports wrong ones. CheckImageMarker counts, logs and displays an error and can also
 * send a request to the camera; CheckPatternMarker asks the user whether to end the pattern test.
 * A correct marker leaves no trace in either.
 */
#include "AppState.h"
#include "CamState.h"
#include "conversions/Temperature.h"
#include "forms/MessageBox.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "memory/MemoryRequest.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "readout/FrameInformation.h"
#include "readout/FramesState.h"
#include "readout/ReadoutSteps.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr int16_t kItemCheckMarker = 1;
constexpr int16_t kItemCheckMarkerStop = 2;
constexpr int16_t kItemTestIifBytes = 5;
constexpr int32_t kLogCounterMarker = 400;
constexpr int32_t kAnswerYes = 6;

// Indexes the menu table without a range check, so item must be one of its entries.
bool ServiceItem(int16_t item) { return App().gaServiceMenuState[static_cast<size_t>(item)] != 0; }

}  // namespace

void CheckImageMarker(int16_t setBase, intptr_t buffer, int32_t frame) {
  // The stop item switches the check on by itself, even with the plain one off.
  if (!ServiceItem(kItemCheckMarker) && !ServiceItem(kItemCheckMarkerStop)) return;
  const uint32_t marker = IifWord(ReadIif(buffer), 0);
  if (marker == IMAGE_MARKER) return;
  auto& frames = Readout();
  ++frames.gMarkerErrorCount;
  // 0 is what the text shows if the reading below supplies no value.
  double temperature = 0;
  SkipQuietly([&] { ReadTemperatureLimits(TEMP_GET, temperature, 0); });
  const std::string text = "error: wrong image marker: " + vb::Hex32(static_cast<int32_t>(marker)) +
                           ", frame-nr =" + vb::Str(frame) + ", error-count =" + vb::Str(frames.gMarkerErrorCount) +
                           ", camera-Temp = " + vb::Str(temperature);
  KGRAB::WriteLogEntry(text, LOG_ALWAYS, kLogCounterMarker, App().gstrLogFile, 0);
  // The request goes out after the log entry, so the error is on record before the camera is
  // addressed.
  if (ServiceItem(kItemCheckMarkerStop)) DoMemoryRequest(setBase, Cam().gCommandPort, REQ_REARM_BASE);
  SkipQuietly([&] {
    Main().SetTestOutputLabel(text);
    Main().SetTestOutputVisible(true);
  });
}

void CheckPatternMarker(intptr_t buffer, int32_t frame) {
  if (!ServiceItem(kItemTestIifBytes)) return;
  const uint32_t marker = IifWord(ReadIif(buffer), 16);
  if (marker == IMAGE_MARKER) return;
  const std::string text = "error: wrong image marker in IIF, adr. 16: " +
                           vb::Hex32(static_cast<int32_t>(marker)) + " at frame-nr " + vb::Str(frame);
  // Unlike the image marker error, this one is logged only with camera or debug logging on. The
  // question below is asked in any case.
  if ((App().gLogFlags & (LOG_CAMERA | LOG_DEBUG)) != 0) {
    KGRAB::WriteLogEntry(text, LOG_CAMERA, kLogCounterMarker, App().gstrLogFile, 0);
  }
  if (KGRAB::ShowMsgBox(text + ". Abort pattern test?", KGRAB::vbYesNo, "") == kAnswerYes) {
    SkipQuietly([] { Main().doCheckIIF_RSR_End(); });
  }
}

}  // namespace CamControl
