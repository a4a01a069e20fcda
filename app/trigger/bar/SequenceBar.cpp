/*
 * Builds and drives the sequence buttons, the frame slider and the labels around it, through named
 * controls of the main window. HandleSequenceBar picks the action by mode, and actions call back
 * into it: building arranges the controls and then selects the whole recording, which in turn
 * selects the current sequence. Selection settles the labels first; the slider limits, the stored
 * frame range and the play dialog's number are then read from their texts. The highlighted
 * sequence and the single-sequence flag are shared through Trig().
 */
#include "bar/SequenceBar.h"

#include <algorithm>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "TriggerState.h"
#include "bar/FrameRanges.h"
#include "display/DisplayHelpers.h"
#include "forms/FormRegistry.h"
#include "frames/FrameRanges.h"
#include "log/LogEntry.h"
#include "misc/SmallRoutines.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "requests/SkipOnFault.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace trigger {

namespace {

using Prop = MainWindow::ControlProp;
using CamControl::SkipQuietly;

constexpr int16_t NO_INDEX = -1;
constexpr const char* BUTTON = "cmdSequnce";
constexpr int32_t LOG_RING_COUNT = 0x200;

int32_t Get(const char* control, Prop property, int16_t index = NO_INDEX) {
  return Main().ControlProperty(control, index, property);
}
void Set(const char* control, Prop property, int32_t value, int16_t index = NO_INDEX) {
  Main().SetControlProperty(control, index, property, value);
}
void Show(const char* control, bool visible, int16_t index = NO_INDEX) {
  Set(control, Prop::Visible, visible ? 1 : 0, index);
}

// The sequence's layout; error 9 outside the layout's 16 entries.
const SequenceLayout& Sequence(int32_t k) {
  if (k < 0 || k >= MAX_SEQUENCES) throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE, "no such sequence");
  return Trig().gudtImageInfo.audtSeq[static_cast<size_t>(k)];
}

// A number shown in a label, read back by its value.
int32_t LabelNumber(const std::string& caption) { return vb::CLng(vb::Val(caption)); }

// The old button is greyed before the stored index changes, since that index tells which one was
// green. Each colour is set in its own step, so a failure with the old button does not keep the
// new one from being marked.
void Highlight(int32_t sequence) {
  auto& bar = Trig().gudtSeqBar;
  SkipQuietly([&] { Set(BUTTON, Prop::BackColor, BUTTON_GREY, bar.intCurrentSeq); });
  SkipQuietly([&] { Set(BUTTON, Prop::BackColor, BUTTON_GREEN, vb::CheckedInteger(sequence)); });
  bar.intCurrentSeq = static_cast<int16_t>(sequence);
}

// The picture below the bar.
void PlacePicture() {
  SkipQuietly([&] { Set("Pictor1", Prop::Top, Get("picRingInfo", Prop::Top) + Get("picRingInfo", Prop::Height)); });
}

// Shows one button per sequence, or none for a single sequence; a lngValue2 of 2 hides the slider
// and its labels and disables the buttons. The count is held between 1 and the number of buttons
// and written back to the caller: 20 sequences with button indexes up to 15 give 16.
void BuildBar(int32_t& lngValue, int32_t lngValue2) {
  auto& bar = Trig().gudtSeqBar;
  const bool framesShown = lngValue2 != 2;
  bool barShown = false;
  int16_t lower = 0, upper = 0;
  Main().SequenceButtonBounds(lower, upper);
  int32_t n = std::min<int32_t>(lngValue, upper + 1);
  if (n < 1) n = 1;
  lngValue = n;
  // After a recording of fewer sequences the highlighted one may be gone.
  if (bar.intCurrentSeq >= n) bar.intCurrentSeq = 0;
  if (n != 1) {
    Show("lblSequence", true);
    SkipQuietly([&] {
      Set("picRingInfo", Prop::Height, Get(BUTTON, Prop::Top, 0) + Get(BUTTON, Prop::Height, 0) + 20);
    });
    PlacePicture();
    barShown = true;
    for (int16_t i = lower; i <= upper; ++i) {
      if (i >= n) {
        Show(BUTTON, false, i);
        continue;
      }
      Show(BUTTON, true, i);
      Set(BUTTON, Prop::BackColor, BUTTON_GREY, i);
      Set(BUTTON, Prop::Enabled, framesShown ? 1 : 0, i);
      SkipQuietly([&] {
        if (Sequence(i).lngFrames == 0) Set(BUTTON, Prop::Enabled, 0, i);
      });
    }
  } else {
    Show("lblSequence", false);
    for (int16_t i = lower; i <= upper; ++i) Show(BUTTON, false, i);
    SkipQuietly([&] { Set("picRingInfo", Prop::Height, Get("hsbFrame", Prop::Height) + 40); });
    PlacePicture();
  }
  Show("lblSequence", barShown);
  Show("chkAllRings", barShown);
  Show("hsbFrame", framesShown);
  Show("lblFirstFrame", framesShown);
  Show("lblLastFrame", framesShown);
  if (barShown) Show("chkAllRings", framesShown);
  int32_t value = 0, layout = 0, whole = 1;
  // Arranging with 0 places the buttons too. The whole recording is selected afterwards, and its 1
  // travels on to SelectSequence, where it suppresses the explicit scroll call.
  HandleSequenceBar(SEQUENCE_BAR_ARRANGE, value, layout);
  HandleSequenceBar(SEQUENCE_BAR_ALL, value, whole);
  SkipQuietly([&] { Set("Pictor1", Prop::Height, Main().PictureAreaHeight()); });
}

void SelectSequence(int32_t s, int32_t lngValue2) {
  MainWindow& main = Main();
  SkipQuietly([&] { Highlight(s); });
  // In single-sequence mode the labels narrow to this sequence: first frame 101 with 50 frames
  // shows 101 to 150. Otherwise they keep the range they had.
  if (Trig().gbolSingleSequence != 0) {
    SkipQuietly([&] {
      const SequenceLayout& seq = Sequence(s);
      main.SetFirstFrameLabel(std::to_string(seq.lngFirstFrame));
      main.SetLastFrameLabel(std::to_string(vb::CheckedLong(int64_t{seq.lngFirstFrame} + seq.lngFrames - 1)));
    });
  }
  // The minimum goes to 0 first so that the new maximum cannot fall below the old minimum, as it
  // would on going from 101 to 150 back to 1 to 50.
  SkipQuietly([&] { main.SetFrameSliderMin(0); });
  SkipQuietly([&] { main.SetFrameSliderMax(LabelNumber(main.LastFrameLabel())); });
  SkipQuietly([&] { main.SetFrameSliderMin(LabelNumber(main.FirstFrameLabel())); });
  SkipQuietly([&] {
    const SequenceLayout& seq = Sequence(s);
    // Skips the frames before the trigger: first frame 101 with 20 before the trigger gives 121.
    Set("hsbFrame", Prop::Value, vb::CheckedLong(int64_t{seq.lngFirstFrame} + seq.lngFramesBeforeTrigger));
  });
  if (lngValue2 != 1) main.FrameSliderScroll();
  SkipQuietly([&] { AccessFrameRange(0, LabelNumber(main.FirstFrameLabel())); });
  SkipQuietly([&] { AccessFrameRange(1, LabelNumber(main.LastFrameLabel())); });
  SkipQuietly([&] { ShowFrameNumberInPlayForm(LabelNumber(main.LastFrameLabel())); });
  modPlay::ShowCutRangeOnSlider();
}

void WholeRecording(int32_t lngValue2) {
  const ImageInfo& info = Trig().gudtImageInfo;
  MainWindow& main = Main();
  main.SetFirstFrameLabel("1");
  int32_t last = 0;
  const char* source = nullptr;
  // The recorded frame count is preferred. Without it the longest sequence times the number of
  // sequences serves, 500 * 4 = 2000, and if that length is below 1 too, the camera's end frame
  // number.
  if (info.lngRecFrameCount >= 1) {
    last = info.lngRecFrameCount;
    source = "Anzahl frames aus IIF: ";
  } else if (info.lngRecFramesInSeqMax < 1) {
    last = Cam().CamVers.lngEndFrameNumber;
    source = "Anzahl frames aus CamVers.lngEndFrameNumber: ";
  } else {
    SkipQuietly([&] { last = vb::CheckedLong(int64_t{info.lngRecFramesInSeqMax} * info.lngRecSeqCount); });
    source = "Anzahl frames aus gudtImageInfo.lngRecFramesInSeqMax: ";
  }
  main.SetLastFrameLabel(std::to_string(last));
  if ((App().gLogFlags & LOG_RING_COUNT) != 0) KGRAB::WriteLogEntry(source + vb::Str(last), -1);
  // Cleared before the selection, or SelectSequence would replace the labels of the whole
  // recording with the range of the current sequence.
  Trig().gbolSingleSequence = vb::VB_FALSE;
  main.chkAllRingsSet(1);
  int32_t current = Trig().gudtSeqBar.intCurrentSeq;
  HandleSequenceBar(SEQUENCE_BAR_SELECT, current, lngValue2);
}

void Arrange(int32_t lngValue2) {
  const ImageInfo& info = Trig().gudtImageInfo;
  int32_t sliderLeft = 0, sliderWidth = 0;
  SkipQuietly([&] {
    Form* window = Forms().Find("frmMain");
    if (window == nullptr) throw vb::VbError(vb::VB_ERR_INVALID_CALL, "no main window");
    sliderLeft = Get("hsbFrame", Prop::Left);
    // Leaves the same margin on the right as on the left: a window of 12000 with the slider at 100
    // in an area at 50 gives 12000 - 2 * 150 = 11700.
    Set("hsbFrame", Prop::Width,
        vb::CheckedLong(int64_t{window->Width()} - 2 * (int64_t{sliderLeft} + Get("picRingInfo", Prop::Left))));
    Set("picRingInfo", Prop::Width, window->Width());
  });
  // Read again because the step above may have stopped early; the positions below must follow the
  // slider's actual size.
  sliderLeft = Get("hsbFrame", Prop::Left);
  sliderWidth = Get("hsbFrame", Prop::Width);
  SkipQuietly([&] { Set("lblLastFrame", Prop::Left, vb::CheckedLong(int64_t{sliderLeft} + sliderWidth + 300)); });
  const double usable = static_cast<double>(sliderWidth) - 2 * 160 - 20;
  double w = 0;
  SkipQuietly([&] { w = vb::Round(vb::Divide(usable, info.lngRecSeqCount)); });
  // A non-zero value asks for the slider, its area and the last-frame label only, as NoLayout
  // does.
  if (lngValue2 != 0) return;
  const int32_t count = std::min<int32_t>(info.lngRecSeqCount, MAX_SEQUENCES);
  double area = vb::Round(usable), deficit = 0;
  // Short sequences are widened to the minimum, and what they gain is taken from the area to be
  // shared out. With an area of 10000 and a minimum of, say, 300, 10 of 1000 frames would get 100;
  // the deficit of 200 leaves 9800, of which the other 990 frames get 9702.
  for (int32_t k = 0; k < count; ++k) {
    const SequenceLayout& seq = Sequence(k);
    if (seq.lngFrames == 0) continue;
    SkipQuietly([&] {
      const double width = vb::Round(vb::Divide(seq.lngFrames, info.lngRecFrameCount) * area);
      if (width < MIN_BUTTON_WIDTH) deficit += MIN_BUTTON_WIDTH - width;
    });
  }
  if (area > 0) area -= deficit;
  int16_t lower = 0, upper = 0;
  Main().SequenceButtonBounds(lower, upper);
  double left = sliderLeft + 160;
  int16_t last = -1;
  for (int32_t k = lower; k < count && k <= upper; ++k) {
    const auto i = static_cast<int16_t>(k);
    const SequenceLayout& seq = Sequence(k);
    Show(BUTTON, true, i);
    if (seq.lngFrames == 0) {
      Show(BUTTON, false, i);
      // With no width, a hidden button lets the next one start at the same place.
      if (area > 0) w = 0;
    } else {
      SkipQuietly([&] {
        w = vb::Round(vb::Divide(seq.lngFrames, info.lngRecFrameCount) * area);
        if (w < MIN_BUTTON_WIDTH) w = MIN_BUTTON_WIDTH;
      });
    }
    SkipQuietly([&] {
      Set(BUTTON, Prop::Width, vb::CLng(w), i);
      Set(BUTTON, Prop::Left, vb::CLng(left), i);
    });
    left += w;
    last = i;
  }
  if (last >= 0)
    SkipQuietly([&] { Set("chkAllRings", Prop::Left, vb::CLng(Get(BUTTON, Prop::Left, last) + w + 200)); });
}

// The cut range over the current source's first and last frame.
void CutRangeOverSource() {
  // Modes 2 and 3 give at least 1, so a stored 0 does not reach the cut range.
  SkipQuietly([] { KGRAB::CutRangeFrom(AccessFrameRange(2, 0)); });
  SkipQuietly([] { KGRAB::CutRangeTo(AccessFrameRange(3, 0)); });
}

void NoLayout() {
  int16_t lower = 0, upper = 0;
  Main().SequenceButtonBounds(lower, upper);
  for (int16_t i = lower; i <= upper; ++i) Show(BUTTON, false, i);
  Show("lblSequence", false);
  Show("chkAllRings", false);
  CutRangeOverSource();
  int32_t value = 0, sliderOnly = -1;
  HandleSequenceBar(SEQUENCE_BAR_ARRANGE, value, sliderOnly);
  SkipQuietly([&] { Set("picRingInfo", Prop::Height, Get("hsbFrame", Prop::Height) + 40); });
  PlacePicture();
  SkipQuietly([] { KGRAB::UpdateFrameRangeControls(); });
  modPlay::ShowCutRangeOnSlider();
}

void RecordingInMemory() {
  // A copy, because building writes the limited count back and the recorded layout must keep its
  // own. The 3 differs from 2, so the frame controls are shown.
  int32_t count = Trig().gudtImageInfo.lngRecSeqCount, state = 3;
  HandleSequenceBar(SEQUENCE_BAR_RESET, count, state);
  // Has to follow the reset, which stores the source's first and last frame through
  // SelectSequence.
  CutRangeOverSource();
  SkipQuietly([] { modPlay::SetCutRangeMark(0, KGRAB::CutRangeFrom(0), false, true); });
  SkipQuietly([] { modPlay::SetCutRangeMark(1, KGRAB::CutRangeTo(0), true, true); });
  modPlay::ShowCutRangeOnSlider();
  SkipQuietly([] { KGRAB::UpdateFrameRangeControls(); });
}

}  // namespace

// Returns True for every mode, unknown ones included, except the single-sequence query, which
// returns the flag. Both building modes with a caller's count write the limited count to lngValue,
// and the query sets it to 0; lngValue2 is not written.
int16_t HandleSequenceBar(int16_t intMode, int32_t& lngValue, int32_t& lngValue2) {
  auto& state = Trig();
  switch (intMode) {
    case SEQUENCE_BAR_RESET:
      BuildBar(lngValue, lngValue2);
      break;
    case SEQUENCE_BAR_HIDDEN_FRAMES: {
      int32_t hidden = 2;
      BuildBar(lngValue, hidden);
      break;
    }
    case SEQUENCE_BAR_SELECT:
      SelectSequence(lngValue, lngValue2);
      break;
    case SEQUENCE_BAR_FOLLOW:
      // A position of 0 or less leaves the slider alone and a negative sequence leaves the
      // highlight alone, so either can be updated without the other.
      if (lngValue2 > 0) Set("hsbFrame", Prop::Value, lngValue2);
      if (lngValue >= 0 && lngValue != state.gudtSeqBar.intCurrentSeq) SkipQuietly([&] { Highlight(lngValue); });
      break;
    case SEQUENCE_BAR_ALL:
      WholeRecording(lngValue2);
      break;
    case SEQUENCE_BAR_SINGLE: {
      state.gbolSingleSequence = vb::VB_TRUE;
      int32_t current = state.gudtSeqBar.intCurrentSeq, scroll = 0;
      SelectSequence(current, scroll);
      break;
    }
    case SEQUENCE_BAR_SHOW:
      Show("picRingInfo", lngValue2 == 0);
      break;
    case SEQUENCE_BAR_ARRANGE:
      Arrange(lngValue2);
      break;
    case SEQUENCE_BAR_ONE: {
      int32_t one = 1, shown = 0;
      BuildBar(one, shown);
      break;
    }
    case SEQUENCE_BAR_NO_LAYOUT:
      NoLayout();
      break;
    case SEQUENCE_BAR_RECORDING:
      RecordingInMemory();
      break;
    case SEQUENCE_BAR_IS_SINGLE:
      lngValue = 0;
      return state.gbolSingleSequence;
    default:
      break;
  }
  return vb::VB_TRUE;
}

}  // namespace trigger
