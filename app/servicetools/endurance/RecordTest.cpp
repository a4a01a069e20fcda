/*
 * Runs the record test as a state machine, one step per call of DoRecordTest. States 1 and 10
 * begin the settings series and apply its next file, 2 and 3 start a recording, 4 and 5 follow its
 * progress, 6 to 8 stop it and if need be abort it, and 9 checks the frames. Check then chooses
 * between another recording (3), the next file (10) and the end (0). Counters live in the shared
 * TestResults object, and the time stamp limit is a reference to a value held outside this class.
 */
#include "RecordTest.h"

#include <algorithm>

#include "AppState.h"
#include "CamState.h"
#include "channel/WaitService.h"
#include "frames/FrameRanges.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "log/WriteLog.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "params/CamParTable.h"
#include "readout/FrameErrors.h"
#include "readout/FramesState.h"
#include "settings/ConnectSetup.h"
#include "vb/VbFormat.h"
#include "vb/VbNumbers.h"
#include "vb/VbRegional.h"
#include "vb/VbText.h"

namespace {

constexpr int16_t kItemCheckImageMarker = 1;

std::string Text(double value) { return vb::Trim(vb::Str(value)); }

// A frame of the recording read with its time stamp (microseconds).
int32_t ReadStamped(int32_t frame) {
  // The request is set again before each read, because callers take the stamp from
  // gFrameTimeResult right afterwards.
  Readout().gFrameTimeRequest = vb::VB_TRUE;
  return Frames().ReadAndShowFrame(frame, FC_READ_FRAME);
}

}  // namespace

void RecordTest::SwitchOn() {
  Trigger().SetFramesBeforeRelative("100");
  if (App().gaServiceMenuState[kItemCheckImageMarker] == 0) Main().handleTestMnu(kItemCheckImageMarker, true);
  m_results.writeTestCycleResults(2);
  // State 1 goes through the settings files first; state 2 records with the settings now active.
  lngRecState = m_c.Value("chkChangeGeo") != 0 ? 1 : 2;
}

void RecordTest::SwitchOff() {
  if (lngRecState == 5) Main().DoAbortRecording(1);
  lngRecState = 0;
  m_results.writeTestCycleResults(9);
}

void RecordTest::RestartWait() {
  lngRecStateStart = modWritelog::ElapsedMs(false);
  // Zeroed as well, because the elapsed-time label at the end of the same step still uses it.
  m_elapsed = 0;
}

void RecordTest::ComputeMaxTsDiff() {
  const double rate = App().gaCamPar(KGRAB::GetCamParSetBase(), CP_FrameRate);
  if (rate <= 0) return;  // no frame period to allow for
  // One frame period plus three timer units, in milliseconds: 50 fps and a gdblTimerBasis of 100
  // give 20 + 0.3 = 20.3. With a rate of 0 or less the former limit stays.
  m_maxTsDiffMs = 1000.0 / rate + 3 * Cam().gdblTimerBasis / 1000.0;
  m_c.SetText("txtParams", 8, vb::FormatRegional(m_maxTsDiffMs, "##0.000"));
}

void RecordTest::DoRecordTest() {
  const int32_t now = modWritelog::ElapsedMs(false);
  if (lngRecStateStart == 0) lngRecStateStart = now;
  m_elapsed = now - lngRecStateStart;
  // Read once, so that the whole step decides on one value. The states take 1 as recording, 2 as
  // ending and 0 as finished.
  const int32_t progress = Main().RecordProgress();
  switch (lngRecState) {
    case 1:
      Caption("SET_CAMERA_SETTINGS");
      RestartWait();
      m_results.lngTsWrong = m_results.lngTsWrongReported = m_results.lngTsChecked = 0;
      NextRecordTest(0);
      lngRecState = 10;
      break;
    case 2:
      Caption("START_RECORDING");
      lngRecState = 3;
      ComputeMaxTsDiff();
      break;
    case 10: {
      Caption("NEXT_CAMERA_SETTINGS");
      m_results.lngRecCyclesOfSetting = m_results.lngRecCyclesReported = 0;
      m_results.ShowRecordCounters();
      const int32_t result = NextRecordTest(1);
      if (result == 0) {
        lngRecState = 3;
        Caption("START_RECORDING");
      } else if (m_c.Value("chkrepeat") == 0) {
        lngRecState = 0;
        Caption("END_NO_NEXT_CAMFILE");
        m_c.SetValue("chkRecord", 0);
      } else {
        // Result 1 means the series ran past its last readable file, so it restarts. Result 2
        // means not even the first file could be read; recording then goes on with the present
        // settings instead of restarting again and again.
        lngRecState = result == 1 ? 1 : 3;
      }
      // Computed after the file was applied, since a new setting can bring a new frame rate.
      ComputeMaxTsDiff();
      break;
    }
    case 3:
      Caption("WAIT_START_RECORDING");
      ++m_results.lngRecCyclesOfSetting;
      m_results.ShowRecordCounters();
      RestartWait();
      Main().StartRecordTimer();
      lngRecState = 4;
      break;
    case 4:
      if (progress == 1) {
        lngRecState = 5;
        RestartWait();
        // P(6) serves twice: as the longest wait for the start in state 4 and as the recording
        // time in state 5.
        Caption("WAIT_RECORDING");
      } else if (m_elapsed >= P(6)) {
        lngRecState = 6;
        Caption("START_RECORDING_FAILED");
        m_results.writeTestCycleResults(8);
      }
      break;
    case 5:
      if (progress == 0) {
        lngRecState = 9;
        Caption("CHECK_RECORDING");
        m_results.writeTestCycleResults(7);
      } else if (progress == 2) {
        RestartWait();
        lngRecState = 7;
        Caption("WAIT_END_RECORDING");
      } else if (m_elapsed >= P(6)) {
        lngRecState = 6;
        Caption("STOP_RECORDING");
      }
      break;
    case 6:
      Caption("WAIT_END_RECORDING");
      // A start that failed also comes through here, so the stop is requested in that case too.
      Main().DoStopActions();
      RestartWait();
      lngRecState = 7;
      break;
    case 7:
      if (m_elapsed < P(7)) {
        if (progress == 0) {
          lngRecState = 9;
          Caption("CHECK_RECORDING");
        }
      } else {
        // The normal stop gets P(7) ms to finish, then the recording is aborted. State 8 has no
        // limit of its own: it waits until the progress is 0 and merely changes its caption.
        Main().DoAbortRecording(1);
        RestartWait();
        lngRecState = 8;
        Caption("WAIT_ABORT_END");
      }
      break;
    case 8:
      if (progress == 0) {
        lngRecState = 9;
        Caption("CHECK_RECORDING");
      } else if (m_elapsed >= P(7)) {
        Caption("WAIT_ABORT_END_CONT");
      }
      break;
    case 9:
      Check();
      break;
    default:
      break;
  }
  if (lngRecState != 0) m_c.SetCaption("lblCycleCnt", 1, Text(m_elapsed / 100 * 100));
}

void RecordTest::Check() {
  TestResults& r = m_results;
  int32_t result = 0;
  const bool timeStamps = m_c.Value("chkTimeStamps") != 0, negative = m_c.Value("chkTimeStampsNeg") != 0;
  if (timeStamps || negative) result = CheckRecording(vb::CLng(vb::Val(m_c.Text("txtParams", 9))), timeStamps, negative);
  ++r.lngCyclesSinceToggle;
  r.ShowToggleCount();
  int32_t next = 0;
  // CheckRecording processes events, so SwitchOff may have set the state to 0 meanwhile. The state
  // is then left alone and the test does not start again.
  if (lngRecState == 9) {
    next = m_c.Value("chkChangeGeo") != 0 && r.lngRecCyclesOfSetting >= P(10) ? 10 : 3;
    lngRecState = next;
  }
  ++r.lngRecCycles;
  if (result == -6) {
    ++r.lngRecTsErrors;
    const AppState& app = App();
    const int16_t base = KGRAB::GetCamParSetBase();
    m_c.SetCaption("lblReordingResult", 2,
                   Text(app.gaCamPar(base, CP_LineLen)) + "x" + Text(app.gaCamPar(base, CP_NumLin)) + " ," +
                       Text(app.gaCamPar(base, CP_FrameRate)) + " fps");
    MarkRed(2);
    MarkRed(1);
  } else if (result != 0) {
    ++r.lngRecReadErrors;
    MarkRed(3);
  }
  r.ShowRecordCounters();
  const TriggerDialog::IifErrorCounts iif = Trigger().IifErrors();
  if (next == 10 || result != 0 || iif.seen) {
    r.writeTestCycleResults(6);
    // Counting of checked frames starts anew once they are reported.
    r.lngTsChecked = 0;
  }
  CamControl::HandleFrameErrorCounts(CamControl::FRAME_ERROR_CLEAR, 0);
  if (Readout().gMarkerErrorCount > 0) {
    // A later finding replaces the earlier code: -7 outranks -8, and both outrank the read-back
    // result. The counters still record each finding.
    result = -8;
    ++r.lngRecMarkerErrors;
    MarkRed(4);
  }
  if (iif.iifErrors > 0) {
    result = -7;
    ++r.lngRecIifErrors;
    MarkRed(5);
  }
  r.ShowRecordCounters();
  const bool stop = (result != 0 && m_c.Value("chkStopAfterError") != 0) ||
                    (result == -7 && m_c.Value("chkStopIIFError") != 0) ||
                    (result == -8 && m_c.Value("chkStopImageMarker") != 0);
  if (stop) {
    lngRecState = 0;
    Caption(result == -46 ? "ERROR_BAD_PIXEL" : "ERROR_END_CHECK");
    m_c.SetValue("chkRecord", 0);
    m_c.SetValue("chkResetLive", 0, 0);
    r.setActualTestMode(TestResults::MODE_RECORD_ERROR);
  }
}

int32_t RecordTest::NextRecordTest(int32_t enuCmdRT) {
  if (enuCmdRT == 0) {
    // The next call with 1 raises this to 1 before use, so the series starts at file number 1.
    intCamFileNo = 0;
    strCamFilePrefix = "Kestra" + Text(Cam().CamVers.CameraType) + "_";
    return 0;
  }
  if (strCamFilePrefix.empty()) NextRecordTest(0);
  ++intCamFileNo;
  strCamFileName = strCamFilePrefix + Text(intCamFileNo) + ".cam";
  m_c.SetCaption("lblSetting", strCamFileName);
  std::string folder = App().gstrAppPath;
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += "/";
  const int32_t rc = Main().ReadSettings(folder + strCamFileName, true);
  if (rc != 0) {
    // A file without a camera-type section applies nothing: it counts as
    // unreadable, not as applied.
    if (rc < 0) KGRAB::WriteLogEntry("record test: " + strCamFileName + " holds no camera type section", LOG_ALWAYS);
    return intCamFileNo == 1 ? 2 : 1;
  }
  CamControl::ApplyCameraSettings(KGRAB::GetCamParSetBase(), 0, vb::VB_TRUE, vb::VB_TRUE);
  return 0;
}

int32_t RecordTest::CheckRecording(int32_t frameLimit, bool timeStamps, bool negativeSteps) {
  DisturbTestRecord& detection = Readout().processing.gDisturbTest;
  detection.stopped = false;
  const int32_t frames = std::min(KGRAB::LastFrameOfRange(), frameLimit);
  ReadStamped(1);
  double previous = Readout().gFrameTimeResult;
  // Frame 1 is the reference, so checking normally starts at frame 2. With fewer than 3 frames it
  // starts at 1, whose first difference compares the frame with itself.
  int32_t index = frames < 3 ? 1 : 2;
  m_c.SetBackColor("lblTimeDiff", -1, TestResults::kGreen);
  int32_t result = 0;
  std::string differenceText;
  // The state is part of the condition because the DoEvents call below can let the user switch the
  // test off; the loop then ends at its next pass.
  while (index <= frames && lngRecState == 9) {
    const int32_t rc = ReadStamped(index);
    if (rc != 0) return rc;
    if (detection.stopped) return -46;
    const double time = Readout().gFrameTimeResult;
    // Microseconds to milliseconds: stamps 40000 apart give 40.0, which is over a limit of 20.3
    // and marks the frame.
    const double difference = (time - previous) / 1000.0;
    differenceText = vb::FormatRegional(difference, "#####0.000");
    if ((timeStamps && difference > m_maxTsDiffMs) || (negativeSteps && time < previous)) {
      // A wrong stamp does not end the loop, so further ones are counted too; a read error or a
      // stop by the pixel detection returns at once.
      result = -6;
      ++m_results.lngTsWrong;
      m_c.SetCaption("lblFrameNr", Text(index));
      m_c.SetCaption("lblCalcDiff", differenceText);
      m_wrongTs.Add(vb::Format(index, "00000") + "  " + differenceText);
      m_c.SetBackColor("lblTimeDiff", -1, TestResults::kRed);
    }
    if (index % 10 == 0) {
      m_c.SetCaption("lblCalcDiff", differenceText);
      m_c.SetCaption("lblFrameNr", Text(index));
      CamControl::Waits().DoEvents();
    }
    previous = time;
    ++index;
  }
  // After a full pass over 100 frames index is 101, so 100 are added.
  m_results.lngTsChecked += index - 1;
  return result;
}
