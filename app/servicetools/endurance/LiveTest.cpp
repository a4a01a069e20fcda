/*
 * Runs the cyclic live test as a state machine that DoLiveTest advances one step per scheduler
 * tick. States 1 to 3 wait, send the optional reset and wait again, state 4 runs the two live
 * periods, and state 8 closes the cycle and leads back to 1. Outcomes are counted in the shared
 * TestResults object, where the scheduler also reads the cycle count that decides on the change to
 * the record test. SwitchOn comes first, and MayRun is asked before a step.
 */
#include "LiveTest.h"

#include <algorithm>

#include "AppState.h"
#include "CamState.h"
#include "WriteFileToCameraView.h"
#include "channel/SerialTransport.h"
#include "channel/WaitService.h"
#include "forms/FormRegistry.h"
#include "frames/FrameRanges.h"
#include "log/WriteLog.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "params/CamParRecords.h"
#include "params/CamParTable.h"
#include "readout/FramesState.h"
#include "state/ImageGeometry.h"
#include "texts/Formatting.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

constexpr int16_t kResetOwner = 4;
constexpr int16_t kItemCheckImageMarker = 1;

// The reset sent through the download form's terminal (the loaded form's, so
// that its terminal shows it).
void SendReset() {
  auto* form = dynamic_cast<WriteFileToCameraForm*>(Forms().Find("frmWriteFileToCamera"));
  if (form != nullptr && form->Model() != nullptr) {
    form->Model()->SendString(":c", true, nullptr, kResetOwner);
    return;
  }
  // Without a loaded form a temporary terminal sends the same command and is gone when the
  // function returns.
  WriteFileToCamera terminal;
  terminal.SendString(":c", true, nullptr, kResetOwner);
}

bool StopRequested() { return Readout().processing.gDisturbTest.stopped; }

}  // namespace

void LiveTest::SwitchOn() {
  AppState& app = App();
  bolLiveWasRunning = app.gActionState == ACTION_LIVE;
  if (bolLiveWasRunning) {
    // DoEvents lets pending events run after the stop request, but the old loop may still be
    // active afterwards; MayRun checks for that later.
    Main().DoStopActions();
    CamControl::Waits().DoEvents();
  }
  Readout().processing.gDisturbTest.stopped = false;
  if (app.gaServiceMenuState[kItemCheckImageMarker] == 0) Main().handleTestMnu(kItemCheckImageMarker, true);
  m_results.writeTestCycleResults(1);
}

void LiveTest::SwitchOff() {
  if (bolLiveSeriesOpen) {
    bolLiveSeriesOpen = false;
    m_results.writeTestCycleResults(3);
  }
  m_results.writeTestCycleResults(4);
}

bool LiveTest::MayRun() {
  if (!bolLiveWasRunning) return true;
  if (App().gbolLiveLoopActive != 0) return false;
  // Clearing the flag makes this a one-time wait: later calls return true without looking at the
  // live loop again.
  bolLiveWasRunning = false;
  return true;
}

void LiveTest::Count(int kind) {
  // Both columns are raised together; ChangeGeometry later zeroes the cycle count of the GEOMETRY
  // column alone, so ALL keeps running.
  ++m_results.alngLiveCount[static_cast<size_t>(kind)][TestResults::GEOMETRY];
  ++m_results.alngLiveCount[static_cast<size_t>(kind)][TestResults::ALL];
}

void LiveTest::DoLiveTest() {
  const int32_t now = modWritelog::ElapsedMs(false);
  // Zero stands for a clock not started yet, so the first step starts it; CycleEnd restarts it for
  // the following cycles.
  if (lngLiveCycleStart == 0) lngLiveCycleStart = now;
  m_elapsed = now - lngLiveCycleStart;
  const bool noReset = m_c.Value("chkNoReset") != 0;
  switch (lngLiveState) {
    case 1:
      Caption(noReset ? "WAIT BEFORE CYCLE" : "WAIT BEFORE RESET");
      // Waits are counted in ticks, not measured: 2000 ms / 100 gives 20 ticks from a zero count.
      // A value below 100 divides to 0, so the first tick already passes.
      if (++lngLiveTicks >= P(21) / kTickMs) {
        lngLiveTicks = 0;
        lngLiveState = 2;
      }
      break;
    case 2:
      if (!noReset) {
        Caption("RESET CAMERA");
        SendReset();
        bolResetSent = true;
      }
      lngLiveState = 3;
      lngLiveTicks = 0;
      break;
    case 3:
      Caption(noReset ? "WAIT FOR NEXT CYCLE" : "WAIT AFTER RESET");
      if (++lngLiveTicks >= P(0) / kTickMs) {
        lngLiveTicks = 0;
        lngLiveState = 4;
        // The flag ties this command to a reset really sent in state 2 and lets it go out once per
        // reset.
        if (bolResetSent) {
          CamControl::SendString(Cam().gCommandPort, ":AN", 0);
          bolResetSent = false;
        }
      }
      break;
    case 4:
      LivePeriods();
      break;
    case 8:
      CycleEnd();
      break;
    default:
      break;
  }
  // Integer division rounds down to full ticks, so 2345 ms is shown as 2300.
  if (lngLiveState != 0) m_c.SetCaption("lblCycleCnt", 0, vb::Trim(vb::Str(m_elapsed / 100 * 100)));
}

void LiveTest::LivePeriods() {
  if (StopRequested()) {
    // With the box off, the scheduler's LivePart puts the state back to 1 on its next tick.
    m_c.SetValue("chkResetLive", 0, 0);
    return;
  }
  int32_t liveTime = 0;
  if (lngLiveTicks == 0) {
    bolLiveSeriesOpen = true;
    Caption("LIVE CYCLE 1");
    liveTime = P(1);
  } else {
    Caption("LIVE CYCLE 2");
    liveTime = P(2);
  }
  // Tick 0 runs the first period. 500 / 100 is 5, so ticks 1 to 4 just wait and tick 5 runs the
  // second period.
  if (lngLiveTicks > 0 && lngLiveTicks < 500 / kTickMs) {
    Caption("WAIT AFTER LIVE");
  } else if (StopRequested()) {
    m_c.SetValue("chkResetLive", 0, 0);
  } else {
    if (m_show) m_show();
    const int32_t rc = Main().DoLiveNow(liveTime);
    // Marker errors are judged before the return code, so a period with both counts as a marker
    // error and not as a timeout.
    if (Readout().gMarkerErrorCount == 0) {
      if (rc != 0) {
        Count(TestResults::LIVE_TIMEOUT);
        bolLiveError = true;
        lngLiveState = 8;
      } else if (lngLiveTicks > 1) {
        lngLiveTicks = 0;
        Count(TestResults::LIVE_OK);
        lngLiveState = 8;
      }
    } else {
      lngLiveState = 8;
      Count(TestResults::LIVE_MARKER);
      bolLiveError = true;
    }
    // One finished cycle is counted here whatever its outcome; a good first period leaves the
    // state at 4 and counts nothing.
    if (lngLiveState == 8) Count(TestResults::LIVE_CYCLES);
    m_results.ShowLiveCounters();
    if (bolLiveError) {
      bolLiveError = false;
      if (m_c.Value("chkStopAfterError") != 0) {
        // Closed before result 3 is written, so that SwitchOff does not write it a second time.
        bolLiveSeriesOpen = false;
        m_results.writeTestCycleResults(3);
        m_c.SetValue("chkResetLive", 0, 0);
        m_c.SetValue("chkRecord", 0);
        m_results.setActualTestMode(TestResults::MODE_LIVE_ERROR);
      }
    }
  }
  ++lngLiveTicks;
}

void LiveTest::CycleEnd() {
  ++m_results.lngCyclesSinceToggle;
  m_results.ShowToggleCount();
  lngLiveState = 1;
  const auto& count = m_results.alngLiveCount[TestResults::LIVE_CYCLES];
  // The geometry is due by its own column, the frame rate by the total: with P(18) = 10 at cycles
  // 10, 20, 30. The tests for > 0 switch a change off and keep the remainder from dividing by
  // zero. When both are due the geometry wins.
  const bool geometryDue = m_c.Value("chkResetLive", 3) != 0 && P(5) > 0 && count[TestResults::GEOMETRY] >= P(5);
  const bool rateDue = m_c.Value("chkResetLive", 6) != 0 && P(18) > 0 && count[TestResults::ALL] % P(18) == 0;
  if (geometryDue)
    ChangeGeometry();
  else if (rateDue)
    ChangeFrameRate();
  lngLiveCycleStart = modWritelog::ElapsedMs(false);
}

void LiveTest::ChangeFrameRate() {
  const AppState& app = App();
  const int16_t base = KGRAB::GetCamParSetBase();
  const int32_t videoWidth = vb::CLng(app.gaCamPar(base, CP_Videodatenbreite));
  const int32_t width = KGRAB::DivScaleX(vb::CLng(vb::Val(m_setup->SensorParamText(0))));
  const int32_t height = KGRAB::DivScaleY(vb::CLng(vb::Val(m_setup->SensorParamText(1))));
  int32_t lower = P(19), upper = P(20);
  if (app.gaCamPar(base, CP_Fixed_Frame_Geometry) != 0)
    KGRAB::CalcRoiTiming(width, height, lower, upper, vb::VB_TRUE, videoWidth);
  // The rate rises by 1 and wraps to the lower bound: with bounds 10 and 31, 30 becomes 31, and
  // the next step, 32, becomes 10.
  int32_t rate = vb::CLng(vb::Val(m_setup->SensorParamText(2))) + 1;
  if (rate > upper || rate > P(20)) rate = lower;
  if (rate < P(19)) rate = P(19);
  Caption("CHANGE_FPS");
  m_setup->Assign({{2, vb::Str(rate)}});
}

void LiveTest::ChangeGeometry() {
  bolLiveSeriesOpen = false;
  m_results.writeTestCycleResults(3);
  m_results.alngLiveCount[TestResults::LIVE_CYCLES][TestResults::GEOMETRY] = 0;
  m_results.alngLiveCount[TestResults::LIVE_REPORTED][TestResults::GEOMETRY] = 0;
  m_results.ClearCounterResetTest(false);
  Caption("CHANGE_FRAME_GEO");
  m_setup->SelectCentredWindow();
  int32_t width = vb::CLng(vb::Val(m_setup->SensorParamText(0)));
  int32_t height = vb::CLng(vb::Val(m_setup->SensorParamText(1)));
  // A step of 0 would leave the size unchanged, so it counts as 1.
  const int32_t stepX = std::max(CamControl::AccessImagePar4(CamControl::GEOMETRY_PIXELS, 0, 0), 1);
  const int32_t stepY = std::max(CamControl::AccessImagePar4(CamControl::GEOMETRY_PIXELS, 1, 0), 1);
  const int32_t maxWidth = CamControl::AccessImageWidth(CamControl::GEOMETRY_PIXELS, 0);
  const int32_t maxHeight = CamControl::AccessImageHeight(CamControl::GEOMETRY_PIXELS, 0);
  const int32_t restartX = CamControl::AccessMinImageSize(CamControl::GEOMETRY_PIXELS, 0, 0);
  const int32_t restartY = CamControl::AccessMinImageSize(CamControl::GEOMETRY_PIXELS, 1, 0);
  // The two sizes move like the digits of a counter; "change 1st" makes the
  // height the faster one.
  auto advance = [](int32_t& value, int32_t step, int32_t bound, int32_t restart) {
    // Returns true as the carry. With step 16 and bound 640, 624 becomes 640 without a carry; the
    // next call reaches 656, restarts the value and lets the other size step.
    value += step;
    if (value <= bound) return false;
    value = restart;
    return true;
  };
  if (m_c.Value("chkOrder") != 0) {
    if (advance(height, stepY, maxHeight, restartY) && advance(width, stepX, maxWidth, restartX))
      width = std::max(width, P(12));
  } else if (advance(width, stepX, maxWidth, std::max(restartX, P(12)))) {
    if (advance(height, stepY, maxHeight, restartY)) height = std::max(height, P(13));
  }
  height = std::max({height, restartY, P(13)});
  width = std::max(width, P(12));
  // Both sizes go into one Assign, so the camera is not sent a half-changed geometry.
  m_setup->Assign({{0, vb::Str(width)}, {1, vb::Str(height)}});
}
