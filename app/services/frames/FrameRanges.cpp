/*
 * Works out which parameter column and which frames are in force and carries them into the main
 * window. The range limits are asked of the trigger dialog on each call, while the displayed range
 * and the recording flag are kept in the shared AppState, so a result holds only until one of
 * these changes.
 */
#include "FrameRanges.h"

#include <string>

#include "AppState.h"
#include "neighbours/CameraControl.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "vb/VbError.h"

namespace KGRAB {

namespace {

constexpr int16_t kFirstFrame = 2;
constexpr int16_t kLastFrame = 3;

}  // namespace

// The scan mode is shifted by one, so mode -1 reads column 0. Both subscripts are checked before
// the read, and one out of range throws.
int16_t GetCamParSetBase() {
  const AppState& app = App();
  int t = app.gCamParCamTyp;
  int k = app.gCamParScanMode + 1;
  if (t < 0 || t >= 2 || k < 0 || k >= AppState::SET_INDEX_ROW) throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE);
  return app.gaCamParSetIndex[t][k];
}

int32_t LimitToSequenceRange(int32_t& frame) {
  int32_t first = Trigger().AccessFrameRange(kFirstFrame);
  int32_t last = Trigger().AccessFrameRange(kLastFrame);
  if (frame > last) return last;
  if (frame < first) frame = first;
  return frame;
}

int32_t LastFrameOfRange() {
  const AppState& app = App();
  // A first frame of 100 and a count of 50 give 149.
  if (app.glngDisplayFrameCount >= 2) return app.glngDisplayFirstFrame + app.glngDisplayFrameCount - 1;
  return 0;
}

int32_t UpdateFrameRangeControls() {
  int32_t last = Trigger().AccessFrameRange(kLastFrame);
  if (last < 2) return last;
  int32_t first = Trigger().AccessFrameRange(kFirstFrame);
  if (first < 1) return last;
  try {
    Trigger().ShowFrameNumberInPlayForm(last);
    // The minimum goes down to 1 first, so that it lies below the new maximum while that is set;
    // the real first frame follows last.
    Main().SetFrameSliderMin(1);
    Main().SetFrameSliderMax(last);
    Main().SetFrameSliderMin(first);
    Main().SetLastFrameLabel(std::to_string(last));
    Main().SetFirstFrameLabel(std::to_string(first));
  } catch (const vb::VbError&) {
    // a failure while the controls are set ends the routine
  }
  // Also reached after a caught failure: controls set before it keep their new values.
  return last;
}

int32_t SetFrameMarker(int16_t mode, int32_t& frame) {
  AppState& app = App();
  switch (mode) {
    case 0:
      app.recordingFlag = 0;
      return frame;
    case 1:
      if (app.gActionState == ACTION_RECORD) app.recordingFlag = -1;
      return frame;
    case 2:
      if (app.recordingFlag != 0) {
        Main().SetCurrentFrame(frame);
        Main().SetCurrentFrame(frame - 1);
      }
      // Only the stored count is raised to 0; a negative frame is still returned as it came.
      app.glngDisplayFrameCount = frame < 0 ? 0 : frame;
      return frame;
    case 3:
      return Main().CurrentFrame();
    case 4:
      Main().SetCurrentFrame(frame);
      return frame;
    case 5:
      return Camera().EndFrameNumber();
    default:
      return frame;
  }
}

int32_t GetMarkerFrameCount() {
  int32_t unused = 0;
  return SetFrameMarker(5, unused);
}

}  // namespace KGRAB
