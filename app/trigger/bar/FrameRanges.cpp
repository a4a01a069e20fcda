/*
 * Stores the first and last frame for each frame source and converts between the share of a ring
 * recorded before the trigger and actual frame counts. The share lives in the sequence bar's
 * record, the counts in CamVers. ShowFramesBeforeRelative has the share worked out first if it is
 * still 0.
 */
#include "bar/FrameRanges.h"

#include <QString>
#include <algorithm>

#include "AppState.h"
#include "CamState.h"
#include "TriggerState.h"
#include "display/DisplayHelpers.h"
#include "frames/FrameRanges.h"
#include "requests/SkipOnFault.h"
#include "tools/LoadedForm.h"
#include "vb/VbNumbers.h"

namespace trigger {

namespace {

// A source number outside 0 to 3 falls back on entry 0, which keeps the array accesses in range.
size_t SourceIndex() {
  const int32_t source = Cam().CamVers.gFrameSource;
  return source >= 0 && source < 4 ? static_cast<size_t>(source) : 0;
}

}  // namespace

int32_t AccessFrameRange(int32_t lngMode, int32_t lngValue) {
  auto& bar = Trig().gudtSeqBar;
  const size_t source = SourceIndex();
  switch (lngMode) {
    case 0:
      return bar.alngFirstFrame[source] = lngValue;
    case 1:
      return bar.alngLastFrame[source] = lngValue;
    case 2:
      return std::max(bar.alngFirstFrame[source], 1);
    case 3:
      return std::max(bar.alngLastFrame[source], 1);
    default:
      return lngValue;
  }
}

int16_t HandleFramesBeforeRelative(int32_t lngMode, double& dblValue) {
  auto& bar = Trig().gudtSeqBar;
  if (lngMode == 0) {
    bar.dblFramesBeforeRelative = dblValue;
    return vb::VB_FALSE;
  }
  if (lngMode == 1) {
    dblValue = bar.dblFramesBeforeRelative;
    return vb::VB_FALSE;
  }
  if (lngMode != 2) return vb::VB_FALSE;
  auto& vers = Cam().CamVers;
  int32_t& before = vers.lngFramesBeforeTrigger;
  // Computed in 64 bits so that the subtraction cannot overflow: 1000 frames with a reserve of 8
  // leave 990, and a share of 0.3 then gives 297 frames before the trigger.
  const int64_t usable = int64_t{vers.lngFramesPerSequence} - App().glngFrameReserve - 2;
  if (bar.dblFramesBeforeRelative == 0) {
    const int64_t sum = int64_t{before} + vers.lngTrailerCount;
    // Derives a missing share from the current counts: 50 before and 51 after give 50 / 100 = 0.5.
    // A sum of 1 would divide by zero.
    bar.dblFramesBeforeRelative = sum == 1 ? 0.5 : static_cast<double>(before) / static_cast<double>(sum - 1);
  }
  int16_t changed = vb::VB_FALSE;
  CamControl::SkipQuietly([&] {
    if (App().gaCamPar(KGRAB::GetCamParSetBase(), CP_Frames_before_relative) == 1) {
      const int32_t share = vb::CLng(static_cast<double>(usable) * bar.dblFramesBeforeRelative);
      if (share != before) changed = vb::VB_TRUE;
      before = share;
    }
  });
  if (before > usable) before = static_cast<int32_t>(usable);
  // Comes after the limit above, so that the frames after the trigger match the final count before
  // it.
  CamControl::SkipQuietly([&] { vers.lngTrailerCount = KGRAB::FramesAfter(before); });
  return changed;
}

void ShowFramesBeforeRelative() {
  double share = 0;
  HandleFramesBeforeRelative(1, share);
  if (share == 0) {
    HandleFramesBeforeRelative(2, share);
    HandleFramesBeforeRelative(1, share);
  }
  int32_t percent = 1;
  CamControl::SkipQuietly([&] { percent = std::max(vb::CLng(share * 100), 1); });
  qv::ui::ControlRef box = LoadedFormControl("frmTrigger", "txtFrameBeforeRelativ");
  if (box.IsValid()) box.Set("text", QString::number(percent));
}

void ShowFrameNumberInPlayForm(int32_t lngValue) {
  qv::ui::ControlRef label = LoadedFormControl("frmPlay", "lblMaxFrame");
  if (label.IsValid()) label.SetCaption(QString::number(lngValue));
}

}  // namespace trigger
