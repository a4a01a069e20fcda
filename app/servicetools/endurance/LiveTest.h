#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "CameraSetupAccess.h"
#include "SetupControls.h"
#include "TestResults.h"

// The endurance form's cyclic live test: wait, reset the camera, wait, two
// live periods of the main window, the outcome counted; every so many cycles
// the frame geometry or the frame rate stepped through the camera setup
// dialog. One step per tick of the form's 100 ms scheduler.
// User-interface thread only.
class LiveTest {
 public:
  static constexpr int32_t kTickMs = 100;

  // `show` puts the form's controls on the screen; a live period runs the
  // main window's live loop inside the step, and the operator watches the
  // period's caption meanwhile.
  LiveTest(SetupControls& controls, TestResults& results, const std::array<int32_t, 23>& values,
           CameraSetupAccess*& setup, std::function<void()> show)
      : m_c(controls), m_results(results), m_values(values), m_setup(setup), m_show(std::move(show)) {}

  int32_t lngLiveState = 1;
  int32_t lngLiveTicks = 0;
  int32_t lngLiveCycleStart = 0;
  bool bolLiveError = false, bolLiveWasRunning = false, bolLiveSeriesOpen = false, bolResetSent = false;

  // "do cyclic live test" checked and unchecked.
  void SwitchOn();
  void SwitchOff();
  // Whether a step may run: not while the main window's live loop, stopped
  // when the test was switched on, has not yet ended.
  bool MayRun();
  // DoLiveTest: one step.
  void DoLiveTest();

 private:
  int32_t P(int index) const { return m_values[static_cast<size_t>(index)]; }
  void Caption(const std::string& caption) { m_c.SetCaption("lblTestStatus", 0, caption); }
  void LivePeriods();
  void CycleEnd();
  void ChangeFrameRate();
  void ChangeGeometry();
  void Count(int kind);

  SetupControls& m_c;
  TestResults& m_results;
  const std::array<int32_t, 23>& m_values;
  CameraSetupAccess*& m_setup;
  std::function<void()> m_show;
  int32_t m_elapsed = 0;
};
