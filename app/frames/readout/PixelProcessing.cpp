/*
 * Runs the service tools' pixel passes on one frame, in a fixed order. An armed dead-pixel tool
 * takes the place of the bad-pixel preview; the later previews and the disturbed-pixel test depend
 * on their own switches.
 */
#include "readout/PixelProcessing.h"

#include <algorithm>

#include "processing/FrameProcessing.h"
#include "readout/FramesState.h"

namespace CamControl {

namespace {

constexpr int32_t kIifBytes = 108;

}  // namespace

void RunPixelProcessing(intptr_t address, int32_t width, int32_t height) {
  (void)width, (void)height;
  auto& frames = Readout();
  auto& p = frames.processing;
  // (1) the passes of the dead-pixel tool, else the bad-pixel preview.
  if (frames.gDetectArmed != 0 && frames.glngSkipFrames > 0) {
    // Counts down one per frame: with 3, detection begins at the fourth.
    --frames.glngSkipFrames;
  } else if (frames.gDetectArmed != 0) {
    if (p.gPixelDetectStage == 1 || p.gPixelDetectStage == 3) {
      // The start never falls inside the first 108 bytes: index 0 becomes 108, 500 stays.
      if (DetectHotPixels(0, p.gBadPixelWanted, std::max(kIifBytes, p.gDetectStartIndex)) == 0) p.gPixelDetectStage = 4;
    }
    // Stage 4 lies outside this range and makes LiveNext stop reading frames.
    if (frames.gColumnDetectStage >= 1 && frames.gColumnDetectStage <= 3) {
      ColumnDetectionStep(frames.gColumnDetectStage, p.gColumnDetect);
    }
  } else if (p.gCorrectBadPixels || p.gCorrectShutterLine) {
    ApplyPixelPreview(PREVIEW_BAD_PIXELS, address);
  }
  // (2) to (4) the previews.
  if (p.gCorrectColumnFPN) ApplyPixelPreview(PREVIEW_COLUMN_FPN, address);
  if (p.gShowBadPixels) ApplyPixelPreview(PREVIEW_MARKS, address);
  if (p.gCorrectExchangeColumns) ApplyPixelPreview(PREVIEW_EXCHANGE, address);
  // (5) the endurance test's disturbed pixels.
  auto& test = p.gDisturbTest;
  if (test.enabled) DoDisturbedPixelDetectSingle(0, test.display, address, test.maxHits, test.threshold, test.accumulate);
  if (test.clearOnce) {
    // Works once, even with the test disabled.
    test.clearOnce = false;
    DoDisturbedPixelDetectSingle(1, test.display, address, test.maxHits, test.threshold, test.accumulate);
  }
}

}  // namespace CamControl
