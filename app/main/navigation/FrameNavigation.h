#pragma once

#include <cstdint>

#include "frames/PlayListStep.h"
#include "misc/CorrectSlider.h"

class frmMain;
class MainWindowModel;

// The frame slider hsbFrame of the main window's model as the key
// correction sees it: Value, Min, Max and the two step sizes.
class ModelSlider : public SliderControl {
 public:
  ModelSlider(MainWindowModel& model, const char* name) : m_model(model), m_name(name) {}
  int32_t Value() const override;
  void SetValue(int32_t value) override;
  int32_t Min() const override;
  int32_t Max() const override;
  int32_t SmallChange() const override;
  int32_t LargeChange() const override;

 private:
  MainWindowModel& m_model;
  const char* m_name;
};

// Moving through the frames of the main window: the frame slider and its
// keys and right button, the cut-range, sequence and all-sequences
// controls, one play step, the play loops paced by Timer1, the single
// steps, and the toolbar's play images. Each loop yields to the message
// loop; the busy flags keep the slider and the steps from being entered
// again meanwhile. State of frmMain; user-interface thread only.
class FrameNavigation {
 public:
  // PlayStep's results.
  static constexpr int16_t STEP_SHOWN = 0;
  static constexpr int16_t STEP_END_OF_RANGE = 3;
  static constexpr int16_t STEP_NOTHING_TO_PLAY = -4;

  explicit FrameNavigation(frmMain& form);

  // Shows the frame the slider stands on and follows it while it moves.
  void FrameSliderScroll();
  // hsbFrame's position change, key press (key code and shift state) and
  // mouse press (button 1 left, 2 right; shift state).
  void hsbFrame_Change() { FrameSliderScroll(); }
  void hsbFrame_KeyDown(int16_t keyCode, int16_t shift);
  void hsbFrame_MouseDown(int16_t button, int16_t shift);

  void cmdBegSeq_Click();
  void cmdEndSeq_Click();
  void cmdSequnce_Click(int16_t index);
  // Runs after chkAllRings' check mark changed.
  void chkAllRings_Click();
  // Sets the all-sequences box from code, without its click acting.
  void chkAllRingsSet(int16_t value);

  // One frame in the direction of gActionState; the result as above, or
  // the read-out's negative failure.
  int16_t PlayStep();
  void mnuBack_Click();
  void mnuForward_Click();
  void mnuStepBack_Click();
  void mnuStepForward_Click();
  void Timer1_Timer() { m_playTick = true; }
  void mnuToolBar_Click();

  // The toolbar images run the menu commands.
  void imgBack_Click() { mnuBack_Click(); }
  void imgForward_Click() { mnuForward_Click(); }
  void imgStepBack_Click() { mnuStepBack_Click(); }
  void imgStepForward_Click() { mnuStepForward_Click(); }
  // A double click on imgStepBack steps once more; on imgStepForward it
  // does nothing of its own.
  void imgStepBack_DblClick() { mnuStepBack_Click(); }
  void imgStepForward_DblClick() {}

  // PlayListState: the place in the play list that stepping goes on from.
  PlayListCursor& PlayListState() { return m_playList; }

 private:
  void Play(int16_t state);
  void Step(int16_t state, bool& busy);
  // Waits for Timer1's tick at the play delay (none at a delay of 0).
  void WaitForPlayTick();

  frmMain& m_form;
  bool m_sliderBusy = false;
  bool m_stepBackBusy = false;
  bool m_stepForwardBusy = false;
  bool m_settingAllRings = false;
  bool m_playTick = false;
  PlayListCursor m_playList;
};
