/*
 * Keeps a small table of grab error codes with their counts and renders it as text. The table
 * lives in FramesState, so counts go on from call to call until the clear mode empties it.
 */
#include "readout/FrameErrors.h"

#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "readout/FramesState.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr size_t kMaxCodes = 10;

std::string TableText() {
  std::string text;
  for (const auto& [code, count] : Readout().frameErrors) {
    text += vb::Str(code) + " (*" + vb::Str(count) + ");  ";
  }
  return text;
}

}  // namespace

std::string HandleFrameErrorCounts(int32_t mode, int32_t code) {
  auto& table = Readout().frameErrors;
  switch (mode) {
    case FRAME_ERROR_COUNT: {
      bool found = false;
      for (auto& entry : table) {
        if (entry.first == code) {
          ++entry.second;
          found = true;
          break;
        }
      }
      // A full table ignores new codes, while the ten it holds go on counting.
      if (!found && table.size() < kMaxCodes) table.emplace_back(code, 1);
      return TableText();
    }
    case FRAME_ERROR_CLEAR:
      table.clear();
      return {};
    case FRAME_ERROR_TEXT:
      return TableText();
    default:
      return {};
  }
}

// Sets the count that CheckImageMarker reports back to 0, and hides the output that it made
// visible.
void ResetFrameInfo() {
  Readout().gMarkerErrorCount = 0;
  Trigger().ResetImageInfoChecks();
  Main().SetTestOutputVisible(false);
}

}  // namespace CamControl
