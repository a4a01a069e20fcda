/*
 * Turns slider moves, play commands and single steps into a current frame number and has that
 * frame shown. The slider goes through FrameSliderScroll, while play and single steps share
 * PlayStep, which takes its direction from gActionState, so that must be set first. Both paths
 * store the number in the main window before reading, then branch on the source: raw files and SD
 * cards go to RawPlayback, others to Frames(). The slider and play loops pump messages between
 * frames, so handlers running meanwhile can move the slider, change gActionState or set
 * m_playTick, and the loops test these again each round.
 */
#include "navigation/FrameNavigation.h"

#include <algorithm>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "channel/WaitService.h"
#include "display/DisplayHelpers.h"
#include "exit/EndProgram.h"
#include "exit/ExitPath.h"
#include "forms/FormRegistry.h"
#include "misc/SmallRoutines.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "play/PlayForm.h"
#include "play/RawPlayback.h"
#include "play/frmPlay.h"
#include "readout/FramesState.h"
#include "window/frmMain.h"

namespace {

constexpr int16_t kSequenceBarShow = 2;
constexpr int16_t kSequenceBarAll = 4;
constexpr int16_t kSequenceBarEach = 5;
constexpr int16_t kMarkStart = 0;
constexpr int16_t kMarkEnd = 1;
constexpr int16_t kRightButton = 2;
constexpr int16_t kShiftNone = 0;
constexpr int16_t kShiftOnly = 1;
constexpr int16_t kStepTrue = -1;  // any step mode but 0 and 1: the play list repeats

void Yield() { CamControl::Waits().DoEvents(); }

bool RawSource() {
  const int32_t source = Cam().CamVers.gFrameSource;
  return source == FRAME_SOURCE_RAW_FILE || source == FRAME_SOURCE_SD_CARD;
}

}  // namespace

// The control is looked up by name on each call, and a write changes only the model, so the caller
// has to Sync() afterwards.
int32_t ModelSlider::Value() const { return m_model(m_name).value; }
void ModelSlider::SetValue(int32_t value) { m_model(m_name).value = value; }
int32_t ModelSlider::Min() const { return m_model(m_name).min; }
int32_t ModelSlider::Max() const { return m_model(m_name).max; }
int32_t ModelSlider::SmallChange() const { return m_model(m_name).smallChange; }
int32_t ModelSlider::LargeChange() const { return m_model(m_name).largeChange; }

FrameNavigation::FrameNavigation(frmMain& form) : m_form(form) {}

void FrameNavigation::FrameSliderScroll() {
  MainWindowModel& m = m_form.Model();
  ModelSlider slider(m, "hsbFrame");
  CorrectSlider::SliderCorrect(slider);
  m_form.Sync();
  // A call arriving during Yield() stops here; its slider position is already in the model, where
  // the running loop finds it.
  if (m_sliderBusy) return;
  m_sliderBusy = true;
  for (;;) {
    int32_t frame = slider.Value();
    // Position 0 stands for the last frame.
    if (frame == 0) frame = slider.Max();
    m_form.SetCurrentFrame(frame);
    if (Readout().gbolfrmPlayLoaded != 0) {
      PlayModel().txtSingle = std::to_string(frame);
      if (auto* play = dynamic_cast<frmPlay*>(Forms().Find("frmPlay"))) play->Sync();
    }
    if (RawSource()) {
      // The record number must be set first, because the call below takes no frame number.
      FilesMod().AutoSaveParam.lngRawRecordNumber = frame;
      RawPlayback::GetFromRawData_Show_Free(false);
    } else {
      Frames().ReadAndShowFrame(frame, FC_SHOW_FRAME);
    }
    Yield();
    // If the slider went from 10 to 14 during the read, 14 differs from the current frame 10 and
    // another round shows 14. The test for 0 is needed because 0 was shown as Max and would not
    // match the current frame.
    const int32_t now = slider.Value();
    if (now == m_form.CurrentFrame() || now == 0) break;
  }
  m_sliderBusy = false;
}

void FrameNavigation::hsbFrame_KeyDown(int16_t keyCode, int16_t /*shift*/) {
  ModelSlider slider(m_form.Model(), "hsbFrame");
  if (CorrectSlider::SliderKeyDown(keyCode, slider) == 1) {
    m_form.Sync();
    FrameSliderScroll();
  }
}

void FrameNavigation::hsbFrame_MouseDown(int16_t button, int16_t shift) {
  // Shift must match exactly: right click alone marks the start, with Shift the end, and other key
  // combinations mark nothing.
  if (button != kRightButton) return;
  if (shift == kShiftNone) {
    modPlay::SetCutRangeMark(kMarkStart, m_form.CurrentFrame(), true, true);
  } else if (shift == kShiftOnly) {
    modPlay::SetCutRangeMark(kMarkEnd, m_form.CurrentFrame(), true, true);
  }
}

void FrameNavigation::cmdBegSeq_Click() {
  modPlay::SetCutRangeMark(kMarkStart, m_form.CurrentFrame(), true, true);
  m_form.SetFocusTo("hsbFrame");
}

void FrameNavigation::cmdEndSeq_Click() {
  modPlay::SetCutRangeMark(kMarkEnd, m_form.CurrentFrame(), true, true);
  m_form.SetFocusTo("hsbFrame");
}

void FrameNavigation::cmdSequnce_Click(int16_t index) {
  int32_t sequence = index, unused = 0;
  Trigger().HandleSequenceBar(kSequenceBarShow, sequence, unused);
  m_form.SetFocusTo("hsbFrame");
}

void FrameNavigation::chkAllRings_Click() {
  if (m_settingAllRings) return;
  int32_t value = 0, value2 = 0;
  const bool all = m_form.Model()("chkAllRings").value != 0;
  Trigger().HandleSequenceBar(all ? kSequenceBarAll : kSequenceBarEach, value, value2);
}

void FrameNavigation::chkAllRingsSet(int16_t value) {
  // The flag covers both the model change and Sync(), so a click raised by either returns at once
  // in chkAllRings_Click.
  m_settingAllRings = true;
  m_form.Model()("chkAllRings").value = value != 0 ? 1 : 0;
  m_form.Sync();
  m_settingAllRings = false;
}

int16_t FrameNavigation::PlayStep() {
  const int32_t previous = m_form.CurrentFrame();
  const int32_t count = Readout().gSourceFrameCount;
  if (count <= 0) return STEP_NOTHING_TO_PLAY;
  const int16_t mode = Readout().gPlayMode;
  int32_t from = 0, to = 0;
  if (mode == 0) {
    // The count comes from a file's header: up to the largest frame number.
    from = Readout().gSourceFirstFrame;
    // First frame -100 with 500 frames gives -100 + 500 - 1 = 399. The sum is taken in 64 bits so
    // that it cannot overflow before the clamp.
    to = static_cast<int32_t>(std::clamp<int64_t>(int64_t{from} + count - 1, INT32_MIN, INT32_MAX));
  } else if (mode == 2) {
    from = 1;
    to = App().gudtPlayList.count;
    // An empty play list has nothing to play (its step would give frame 0,
    // the layout frame, for ever).
    if (to <= 0) return STEP_NOTHING_TO_PLAY;
  } else {
    from = KGRAB::CutRangeFrom(0);
    to = KGRAB::CutRangeTo(0);
  }
  const int16_t state = App().gActionState;
  // A range may run downwards: from 20 to 5 steps by -1 when playing forward. Any state but
  // forward reverses the step and wraps to the other end.
  int32_t step = to > from ? 1 : -1;
  int32_t wrap = from;
  if (state != ACTION_PLAY_FORWARD) {
    step = -step;
    wrap = to;
  }
  int32_t frame = previous;
  if (mode == 2) {
    int32_t lowest = 0, highest = 0;
    // The play list finds its own next frame from the cursor m_playList, so step and wrap play no
    // part here.
    frame = KGRAB::NextPlayListFrame(m_playList, kStepTrue, state, lowest, highest);
  } else {
    const int64_t next = int64_t{frame} + step;
    // In a range 5 to 20, forward from 20 gives 21 and wraps to 5. A frame outside the range, such
    // as 50, also lands on 5.
    frame = next < std::min(from, to) || next > std::max(from, to) ? wrap : static_cast<int32_t>(next);
  }
  m_form.SetCurrentFrame(frame);
  int32_t read = 0;
  if (RawSource()) {
    FilesMod().AutoSaveParam.lngRawRecordNumber = frame;
    // A record past the slider's maximum is not shown, but read stays 0, so the step still counts
    // as done.
    if (frame <= m_form.FrameSliderMax()) RawPlayback::GetFromRawData_Show_Free(true);
  } else {
    read = Frames().ReadFrameRetry(frame);
  }
  // After a failed read the window goes back to the frame it had. The code is limited to the
  // 16-bit result and stays negative.
  if (read <= -1) {
    m_form.SetCurrentFrame(previous);
    return static_cast<int16_t>(std::max<int32_t>(read, INT16_MIN));
  }
  // Only mode 0 stops at its ends, after the end frame has been read; the other modes wrap and go
  // on. With frames 0 to 99, reaching 99 forward ends play, and a further step forward starts
  // again at 0.
  if (mode == 0 && ((state == ACTION_PLAY_BACK && frame <= from) || (state == ACTION_PLAY_FORWARD && frame >= to))) {
    return STEP_END_OF_RANGE;
  }
  return STEP_SHOWN;
}

void FrameNavigation::WaitForPlayTick() {
  const int16_t delay = Readout().gPlayDelay;
  auto& timer = m_form.Model()("Timer1");
  if (delay <= 0) {
    m_playTick = true;
    timer.interval = 0;
    CamControl::Waits().SetTimer(WaitService::TMR_TIMER1, 0, false);
  } else {
    // Cleared before the timer starts, so that only a new tick ends the wait.
    m_playTick = false;
    timer.interval = delay;
    CamControl::Waits().SetTimer(WaitService::TMR_TIMER1, delay, true);
  }
  while (!m_playTick) Yield();
  // With no delay the loop above is skipped, so this call is what lets a stop command through
  // between frames.
  Yield();
}

void FrameNavigation::Play(int16_t state) {
  AppState& app = App();
  app.gActionState = state;
  if (state == ACTION_PLAY_BACK) {
    m_form.SetMenuStatePlayBack();
    m_form.ShowToolbarButtonDown(TB_BACK);
  } else {
    m_form.SetMenuStatePlayForward();
    m_form.ShowToolbarButtonDown(TB_FORWARD);
  }
  // Another command stops play by changing gActionState; the change is seen once the current wait
  // has ended.
  while (app.gActionState == state) {
    if (PlayStep() == STEP_SHOWN) {
      WaitForPlayTick();
    } else {
      // End of range, nothing to play and a failed read all end the loop in the same way.
      app.gActionState = ACTION_IDLE;
    }
  }
  // The window may have been unloaded while messages were pumped; the exit is then completed here,
  // without the stop actions below.
  if (!m_form.MainLoaded()) {
    KGRAB::ExitApplication();
    KGRAB::EndProgram();
    return;
  }
  // If another action has taken over, its state is left alone.
  if (app.gActionState == ACTION_IDLE) m_form.DoStopActions();
}

void FrameNavigation::mnuBack_Click() { Play(ACTION_PLAY_BACK); }

void FrameNavigation::mnuForward_Click() { Play(ACTION_PLAY_FORWARD); }

// The flag belongs to the caller, one for each direction, so a step back does not block a step
// forward. PlayStep's result is not used: the state returns to idle and the stop actions run in
// any case.
void FrameNavigation::Step(int16_t state, bool& busy) {
  if (busy) return;
  busy = true;
  if (state == ACTION_PLAY_BACK) {
    m_form.SetMenuStateStepBack();
    m_form.ShowToolbarButtonDown(TB_STEP_BACK);
  } else {
    m_form.SetMenuStateStepForward();
    m_form.ShowToolbarButtonDown(TB_STEP_FORWARD);
  }
  App().gActionState = state;
  PlayStep();
  App().gActionState = ACTION_IDLE;
  m_form.DoStopActions();
  busy = false;
}

void FrameNavigation::mnuStepBack_Click() { Step(ACTION_PLAY_BACK, m_stepBackBusy); }

void FrameNavigation::mnuStepForward_Click() { Step(ACTION_PLAY_FORWARD, m_stepForwardBusy); }

void FrameNavigation::mnuToolBar_Click() {
  MainWindowModel& m = m_form.Model();
  auto& item = m("mnuToolBar");
  item.checked = !item.checked;
  m("picToolBar").visible = item.checked;
  m_form.Sync();
}
