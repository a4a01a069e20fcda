/*
 * Carries out one recording: prepares and starts the camera, or joins one already running, polls
 * it until it finishes, fails or is stopped, then reads back the frame count and restores the user
 * interface. A Recording object holds the state of that one pass and Run leads through Prepare,
 * Poll, FinishCamera and EndPart. Nearly all steps share m_s, the last camera result: a negative
 * value means failure and makes many later requests be skipped. Polling yields to other events,
 * and a change of gActionState away from ACTION_RECORD is what stops it.
 */
#include "record/RecordLoop.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "TriggerState.h"
#include "channel/WaitService.h"
#include "conversions/Timestamp.h"
#include "defaults/MemoryAddress.h"
#include "defaults/StatusIndicators.h"
#include "dialogs/TriggerForm.h"
#include "display/DisplayHelpers.h"
#include "exit/EndProgram.h"
#include "exit/ExitPath.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBox.h"
#include "frames/FrameRanges.h"
#include "ident/FeatureGates.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "log/WriteLog.h"
#include "memory/MemoryPreparation.h"
#include "memory/MemoryRequest.h"
#include "memory/RecordingLayout.h"
#include "memory/RecordingPredicates.h"
#include "misc/SmallRoutines.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/SetupDialogs.h"
#include "neighbours/TriggerDialog.h"
#include "params/CamParTable.h"
#include "play/RawPlayback.h"
#include "readout/FrameErrors.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "save/AutoSaveParam.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"
#include "window/frmMain.h"

namespace RecordLoop {

namespace {

constexpr int16_t kModeRun = 0;
constexpr int16_t kModeTrigger = 5;
constexpr int16_t kItemNoFrameRate = 18;
constexpr int32_t kProfileSwitching = 1;
constexpr int16_t kLayoutRead = 0;
constexpr int16_t kLayoutCount = 2;
constexpr int16_t kLayoutReset = 3;
constexpr int16_t kBarReset = 0;
constexpr int16_t kBarRecording = 1;
constexpr int16_t kMarkerClear = 0;
constexpr int16_t kMarkerRange = 2;
constexpr int16_t kStatusClear = 1;
constexpr int16_t kStatusTimeout = 3;
constexpr int16_t kStatusSdTimeout = 15;
constexpr int16_t kCamDialogRecording = 3;
constexpr int32_t kColourGreen = 65280;
constexpr int32_t kColourYellow = 65535;
constexpr int32_t kInfoHeightBurst = 695;
constexpr int32_t kInfoHeight = 495;
constexpr int32_t kUnchangedLimit = 100;
constexpr int32_t kRestTurns = 4;
constexpr int32_t kTries = 3;
constexpr int32_t kTestRawStopMs = 5000;
constexpr int kTextInfo = 8;
constexpr int kTextBurst = 112;
constexpr int kTextWaiting = 213;
constexpr int kTextInfoRun = 360;
constexpr int kTextStandby = 431;

// The function-local static exists from its first use on and starts empty, so Tell does nothing
// until a tap is set.
std::function<void(const std::string&)>& Tap() {
  static std::function<void(const std::string&)> tap;
  return tap;
}

// Called before a request goes out, so the tap sees the calls in sending order, including those
// that fail.
void Tell(const std::string& call) {
  if (Tap()) Tap()(call);
}

void Yield() { CamControl::Waits().DoEvents(); }

void ReadMemoryStatus(int16_t wait) {
  Tell("memory status");
  CamControl::ReadMemoryStatus(wait);
}

void ReadActualWritePointer() {
  Tell("write pointer");
  CamControl::ReadActualWritePointer(vb::VB_TRUE, vb::VB_TRUE);
}

// Run-time errors of a step are skipped: the next one runs.
void Skip(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

bool CameraLogging() { return (App().gLogFlags & (LOG_CAMERA | LOG_DEBUG)) != 0; }

void CameraLog(const std::string& text, int32_t counter) {
  if (CameraLogging()) KGRAB::WriteLogEntry(text, LOG_CAMERA, counter, App().gstrLogFile, 0);
}

// Base set and port are fixed at construction, so every request of the pass addresses the same
// parameter set and port. The application state and camera record are references, and changes made
// by other handlers during a yield are seen at once.
class Recording {
 public:
  explicit Recording(frmMain& w)
      : m_w(w), m_m(w.Model()), m_app(App()), m_vers(Cam().CamVers), m_base(KGRAB::GetCamParSetBase()),
        m_port(Cam().gCommandPort) {}

  // A failed Prepare skips polling but still runs EndPart, which brings back buttons and saved
  // counts. If the main window closed during polling, neither of the closing parts runs.
  int16_t Run() {
    if (Prepare()) {
      Poll();
      if (m_app.gbolfrmMainLoaded == 0) return RESULT_CLOSING;
      FinishCamera();
    }
    return EndPart();
  }

 private:
  // ---- the camera's requests ----
  int32_t Memory(int32_t request, int32_t value1 = 0, int32_t value2 = 0) {
    // The values appear in the text only if one of them is not zero: request 5 gives "5", with
    // values 0 and 1 it gives "5(0,1)".
    Tell(value1 == 0 && value2 == 0 ? std::to_string(request)
                                    : std::to_string(request) + "(" + std::to_string(value1) + "," +
                                          std::to_string(value2) + ")");
    return CamControl::DoMemoryRequest(m_base, m_port, request, value1, value2);
  }
  int32_t Remote(int32_t request, int32_t argument = 0) {
    Tell(std::to_string(request) + "(" + std::to_string(argument) + ")");
    return CamControl::RemoteCamera(m_base, m_port, request, argument, 0);
  }
  // 217: the frame the camera writes at and its place within the sequence.
  int32_t Position(int32_t& inSequence) {
    int32_t value2 = 0;
    std::string text;
    // Cleared first, so a failed request leaves the caller with 0 instead of an old place.
    inSequence = 0;
    Tell(std::to_string(REQ_READ_STATUS_Z4));
    return CamControl::DoMemoryRequest(m_base, m_port, REQ_READ_STATUS_Z4, inSequence, value2, text);
  }
  int32_t Position() {
    int32_t inSequence = 0;
    return Position(inSequence);
  }
  // 220, once more after the SD card's wait when it fails with that option.
  int32_t State() {
    int32_t r = Memory(REQ_READ_STATUS_Z1);
    if (r < 0 && m_vers.bolAutoSaveToSd != 0) {
      KGRAB::SleepLogged(SD_RETRY_MS);
      r = Memory(REQ_READ_STATUS_Z1);
    }
    return r;
  }
  // Up to three tries of a request until one succeeds.
  template <typename Request>
  int32_t Tries(Request request) {
    // If all tries fail, the last negative result is returned.
    int32_t r = -1;
    for (int i = 0; i < kTries; ++i) {
      r = request();
      if (r >= 0) break;
    }
    return r;
  }
  bool DisplayRecord() const { return (m_app.gLogFlags & FLAG_DISPLAY_RECORD) != 0; }
  bool Burst() const { return m_app.gaCamPar(m_base, CP_Burst_Trigger_Value) > 0; }

  void Info(const std::string& caption) {
    m_m("LBLiNFO").caption = caption;
    m_w.Sync();
  }
  void FrameNumber(int32_t frame) { m_w.SetFrameNumberCaption(std::to_string(frame)); }
  void ResetSequenceBar() {
    int32_t count = m_sequences, unused = 0;
    Trigger().HandleSequenceBar(kBarReset, count, unused);
  }

  // ---- steps 1 to 12; false when the camera's state could not be read ----
  bool Prepare() {
    m_m.glngCameraRecordState = 1;
    Skip([] { RawPlayback::changeToCameraBild(); });
    Frames().ReadAndShowFrame(0, FC_SOURCE_CAMERA);
    m_w.Dis_EnableButtonsForRecord(false);
    m_w.SetMenuStateRecord();
    m_w.ShowToolbarButtonDown(TB_START_RECORD);
    m_w.writeRecordLog(0);
    m_w.DoAbortRecording(0);
    // The frame errors counted so far belong to what was shown before.
    CamControl::ResetFrameInfo();
    m_w.SetTimeStampLabel("");
    m_w.SetFrameNumberCaption("");
    int32_t frame = 0;
    KGRAB::SetFrameMarker(kMarkerClear, frame);
    // The polling loops run only while this state lasts, so it has to be set before they begin.
    m_app.gActionState = ACTION_RECORD;
    m_app.gLastAction = 2;
    m_m.gbolPlayMenusEnabled = true;
    // The first frame is kept in the window's model and in the read-out state; both must agree.
    m_m.gSourceFirstFrame = 1;
    Readout().gSourceFirstFrame = 1;
    KGRAB::SetDisplayRoiColor(kColourGreen);

    double date = 0;
    CamControl::FormatTimestamp(CamControl::TS_TAKE_REFERENCE_TIME, "", date, 0);
    std::string timeText = CamControl::FormatTimestamp(CamControl::TS_NOW_TEXT, "", date, 0);
    int32_t v1 = 0, v2 = 0;
    Tell(std::to_string(REQ_STORE_TIME_TEXT));
    CamControl::DoMemoryRequest(m_base, m_port, REQ_STORE_TIME_TEXT, v1, v2, timeText);
    Remote(REQ_CLEAR_LOW_LIGHT);

    if (m_app.gintRecordingMode != kModeRun) {
      // At least one sequence is used, even if the table holds 0.
      m_sequences = std::max<int32_t>(1, static_cast<int32_t>(m_app.gaCamPar(m_base, CP_Sequence_Count)));
      m_infoText = LangText(kTextInfo);
    } else {
      m_sequences = 1;
      m_infoText = LangText(kTextInfoRun);
    }
    // Saved before the first possible return, because EndPart writes both values back even when
    // Prepare fails.
    m_savedTrailer = m_vers.lngTrailerCount;
    m_savedStopPending = m_vers.bolMemoryStopPending;

    Tell("status word");
    m_s = CamControl::ReadCameraStatusWord();
    if (m_s < 0) return false;
    // Status 0 is an idle camera that still has to be started. With any higher value the camera is
    // already recording, and this pass joins it: 1 is taken as a run, the rest as a trigger
    // recording.
    const bool idle = m_s == 0;
    if (idle) {
      if (!m_m("mnuTestIt", kItemNoFrameRate).checked) Remote(REQ_SET_FRAME_RATE);
      if (Setup().CameraWindowLoaded()) {
        // The dialog state is changed only while the check box is set, then put back to what it
        // was.
        const int32_t guard = m_app.glngCamDialogState;
        m_app.glngCamDialogState = kCamDialogRecording;
        Setup().SetLowLightCheckBox(0);
        m_app.glngCamDialogState = guard;
      }
    } else {
      m_savedStopPending = 0;
      m_vers.bolMemoryStopPending = 0;
      m_kind = m_s == 1 ? KIND_RUN : KIND_TRIGGER;
      Memory(REQ_CLEAR_CONTROL);
      if (m_sequences == 1) {
        Memory(REQ_INVALIDATE_INFO);
        Memory(REQ_SET_BASE_192_VALUE);
      }
      m_w.doDisplayRecordStatus();
    }
    int32_t frames = 0, sequences = m_sequences, size = 0;
    // The layout is reset before StartSequence, which reads it again once the camera has been
    // started.
    Trigger().HandleImageInfo(kLayoutReset, frames, sequences, size);
    if (idle) StartSequence();
    int32_t value = 1, unused = 0;
    Trigger().HandleSequenceBar(kBarRecording, value, unused);

    auto& info = m_m("LBLiNFO");
    if (Burst() && CamControl::HasFirmwareFeature2() != 0 && m_kind == KIND_RUN) {
      info.caption = LangText(kTextBurst) + m_infoText;
      info.height = kInfoHeightBurst;
    } else {
      info.caption = m_infoText;
      // A text that mentions F11 keeps the height already set, such as the one StartRecord chooses
      // for the automatic save.
      if (m_infoText.find("F11") == std::string::npos) info.height = kInfoHeight;
    }
    info.visible = true;
    m_w.Sync();
    Yield();
    m_n = KGRAB::GetMarkerFrameCount();
    m_vers.bolIrigB = m_app.gaCamPar(m_base, CP_IRIG_B_enabled) != 0 ? vb::VB_TRUE : vb::VB_FALSE;
    return true;
  }

  // Step 9: the camera is idle; its recording starts.
  void StartSequence() {
    if (CamControl::HasFirmwareFeature4() != 0) Remote(REQ_SEND_K, m_vers.bolStandby != 0 ? 1 : 0);
    if (CamControl::HasFirmwareFeature5() != 0) Remote(REQ_SEND_L, m_vers.bolAutoSaveToSd != 0 ? 1 : 0);
    int32_t frame = 0, sequence = 0, value = 0;
    if (m_app.gintRecordingMode == kModeRun) {
      m_kind = KIND_RUN;
      m_w.doDisplayRecordStatus();
      ReadActualWritePointer();
      // Each request runs only if the one before it succeeded, so m_s keeps the first failure.
      m_s = Memory(REQ_READ_STATUS_Z1);
      if (m_s >= 0) m_s = Memory(REQ_SETUP_RING, m_sequences, m_vers.lngEndFrameNumber);
      if (m_s >= 0) m_s = Memory(REQ_START_RECORD);
      if (m_s >= 0) m_s = Memory(REQ_READ_STATUS_Z1);
      Trigger().HandleImageInfo(kLayoutRead, frame, sequence, value);
    } else if (m_app.gintRecordingMode == kModeTrigger) {
      if (m_s >= 0) m_s = Memory(REQ_SETUP_RING, m_sequences, m_vers.lngEndFrameNumber);
      // The trailer count goes along with the stop request, and only then is the recording
      // started.
      if (m_s >= 0) m_s = Memory(REQ_STOP_WRITE, 0, m_vers.lngTrailerCount);
      if (m_s >= 0) m_s = Memory(REQ_START_RECORD_AFTER_STOP);
      m_kind = KIND_TRIGGER;
      m_w.doDisplayRecordStatus();
      Trigger().HandleImageInfo(kLayoutRead, frame, sequence, value);
      // Only with the start after power-up chosen and the image trigger active is the trigger
      // armed again at once.
      if (FilesMod().AutoSaveParam.bolStartRecordAfterPowerUp && m_app.gaCamPar(m_base, CP_Glintra_active) == 1) {
        Remote(REQ_RETRIGGER);
      }
    }
  }

  // ---- steps 13 to 15 ----
  void Poll() {
    // Starting point for the time limit of the raw test in Decide.
    m_firstTurnMs = modWritelog::ElapsedMs(false);
    while (m_app.gActionState == ACTION_RECORD) {
      // A run is polled to its end within PollRun, whereas a trigger recording returns here after
      // each turn.
      if (m_kind == KIND_RUN) {
        PollRun();
        return;
      }
      if (!PollTriggerTurn()) return;
    }
  }

  // Step 13: the camera records from its start on.
  void PollRun() {
    int32_t previous = 0;
    int32_t unchanged = 0;
    while (m_app.gActionState == ACTION_RECORD) {
      if (m_s >= 0) m_s = State();
      // 0 means that the camera has finished, a negative value that even the SD retry failed.
      if (m_s <= 0) break;
      const int32_t p = Position();
      int32_t shown = 0;
      if (Burst() && p > 0) {
        m_burstHigh = p;
        const bool same = p == previous;
        unchanged = same ? std::min(unchanged + 1, kUnchangedLimit) : 0;
        const int32_t type = m_vers.CameraType;
        if (same) {
          // A burst standing at position 10 shows frame 9 on types 4 and 5 and frame 10 on others.
          // While the position still moves, frame 9 is shown on all types.
          shown = type == 4 || type == 5 ? p - 1 : p;
        } else if (p > 1) {
          shown = p - 1;
        }
        previous = p;
      } else if (!Burst() && p > 3) {
        // Without burst the display stays two frames behind the writing: position 10 shows frame
        // 8. Up to position 3 only the number is shown.
        shown = p - 2;
      }
      if (shown > 0) {
        m_n = shown;
        FrameNumber(shown);
        Skip([] { CamControl::SetGlintraAreaColour(); });
        if (DisplayRecord()) Frames().ReadFrameRetry(shown);
      } else {
        if (p < 0) {
          // The failure is kept in m_s so that the closing steps see it.
          m_s = p;
          break;
        }
        FrameNumber(p);
      }
      Yield();
    }
    // After an operator stop the frames are read back by OperatorStop instead.
    if (m_app.gActionState != ACTION_RECORD) return;
    if (m_vers.bolAutoSaveToSd != 0) m_s = m_w.Wait4SDWriteComplete();
    if (m_s == 0) {
      ReadMemoryStatus(vb::VB_TRUE);
      m_s = Memory(REQ_READ_RECORD_ALL);
      if (m_s >= 0) {
        m_n = m_s;
        // Keeps FinishCamera from requesting the frame count a second time.
        m_readBack = true;
      }
    }
  }

  // Steps 14 and 15 for one turn of kind 7; false when the loop ends.
  bool PollTriggerTurn() {
    m_n = KGRAB::GetMarkerFrameCount();
    if (m_s >= 0) {
      m_s = Memory(REQ_READ_STATUS_Z1);
      if (m_s < 0 && m_vers.bolAutoSaveToSd != 0) {
        KGRAB::SleepLogged(SD_RETRY_MS);
        m_s = Memory(REQ_READ_STATUS_Z1);
        if (m_s < 0) {
          // With SD saving, a second failure after the wait is final; presetting m_reconnections
          // marks the reconnection as used up.
          m_permanent = true;
          m_reconnections = 1;
        }
      }
    }
    if (!m_permanent) {
      if (m_s < 0) {
        // The first three failures in a row are only counted; the fourth asks for a reconnection.
        if (m_stateFailures > 2) {
          m_retry = true;
        } else {
          ++m_stateFailures;
        }
      } else {
        TriggerPosition();
      }
    }
    return Decide();
  }

  // Steps 14.4 to 14.6.
  void TriggerPosition() {
    // Remembers the last state read successfully, since m_s is reused for the position below.
    m_state = m_s;
    m_stateFailures = 0;
    int32_t inSequence = 0;
    m_s = Position(inSequence);
    if (m_s < 0) {
      if (m_positionFailures > 2) {
        m_retry = true;
      } else {
        ++m_positionFailures;
      }
      return;
    }
    m_n = m_s;
    m_positionFailures = 0;
    FrameNumber(m_n);
    // Steps back two frames only if the sequence has more than three: position 10 at place 5 reads
    // frame 8, at place 3 it stays at 10. The number on display was set before and remains 10.
    if (m_n > 3 && inSequence > 3) m_n -= 2;
    if ((m_state == 1 || m_state == 2) && DisplayRecord()) {
      if (m_state == 2) {
        const int32_t shown = Frames().ReadFrameRetry(m_n);
        Skip([] { CamControl::SetGlintraAreaColour(); });
        // The flags around the waiting text make sure that the caption is changed only when the
        // state changes, not on every turn.
        if (m_text213Shown) {
          Info(m_infoText);
          m_text213Shown = false;
        }
        if (shown < 0) {
          // Two failed displays in a row are enough to ask for a reconnection.
          if (++m_displayFailures >= 2) m_retry = true;
        } else {
          m_displayFailures = 0;
        }
      } else if (!m_text213Shown) {
        Info(LangText(kTextWaiting));
        m_text213Shown = true;
      }
    } else {
      m_s = Position();
    }
  }

  // Step 15; false when the loop ends.
  bool Decide() {
    if (m_permanent) {
      CameraLog(PERMANENT_ERROR_LINE + vb::Str(m_s), LOG_PERMANENT_ERROR);
      return false;
    }
    if (m_retry) {
      // A reconnection is tried once; needing another before a turn has ended with result 0 is a
      // permanent error.
      if (m_reconnections > 0) {
        m_permanent = true;
        CameraLog(PERMANENT_ERROR_LINE + vb::Str(m_s), LOG_PERMANENT_ERROR);
        return false;
      }
      Tell("reconnect");
      m_w.Pictor1().ResetImagePointers();
      KGRAB::ReconnectGrabber(m_app.gDeviceNumber);
      ++m_reconnections;
      m_reconnected = true;
      m_s = 0;
      m_retry = false;
      // The new connection starts with its full number of tries.
      m_stateFailures = m_positionFailures = m_displayFailures = 0;
    } else {
      if (m_s == 0) m_reconnections = 0;
      // Errors that were merely counted are cleared here, otherwise the next turn would not ask
      // for the state at all.
      m_s = 0;
      if (m_state == 0) {
        // State 0 ends the loop. One more position read checks the connection, and its failure is
        // handed on in m_s.
        const int32_t p = Position();
        if (p < 0) m_s = p;
        return false;
      }
    }
    Yield();
    // In the raw test with its key set, the recording is stopped after 5000 ms of polling.
    if (FilesMod().gbolTestRaw && m_m.gbolKeyAutoSave &&
        modWritelog::ElapsedMs(false) - m_firstTurnMs >= kTestRawStopMs) {
      m_w.DoStopActions();
    }
    return true;
  }

  // ---- steps 17 to 20 ----
  void FinishCamera() {
    // An operator stop is recognised by the changed action state; after a camera failure the other
    // branch is taken even if the state changed.
    if (m_app.gActionState != ACTION_RECORD && m_s >= 0) {
      OperatorStop();
    } else {
      if (m_vers.bolAutoSaveToSd != 0 && m_kind == KIND_TRIGGER) m_s = m_w.Wait4SDWriteComplete();
      if (m_reconnected) {
        ResetSequenceBar();
        // After a reconnection the frame count is not requested, and EndPart reports the layout as
        // unusable.
        m_layoutUnusable = true;
      } else {
        if (m_s >= 0 && !m_readBack) {
          ReadMemoryStatus(vb::VB_TRUE);
          m_s = Memory(REQ_READ_RECORD_ALL);
          if (m_s == 0) m_readBack = true;
        }
        if (m_s < 0) {
          ResetSequenceBar();
          m_layoutUnusable = true;
        } else {
          m_n = m_s;
        }
      }
    }
    if (!m_reconnected) {
      // This replaces m_s, so a failed read-back in the branch without an operator stop lives on
      // only in m_layoutUnusable.
      m_s = Memory(REQ_SETUP_MEMORY_FULL);
      Frames().ReadAndShowFrame(0, FC_FORGET_FRAME);
    }
    // The highest burst position takes precedence over the other counts; if nothing was counted,
    // the end frame number is used.
    m_n = m_burstHigh > 0 ? m_burstHigh : m_n;
    if (m_n == 0) m_n = m_vers.lngEndFrameNumber;
    KGRAB::SetFrameMarker(kMarkerRange, m_n);
    int32_t frame = 0, sequence = 0, value = 0;
    int32_t count = Trigger().HandleImageInfo(kLayoutCount, frame, sequence, value);
    // The count from the layout replaces the preliminary marker set above.
    KGRAB::SetFrameMarker(kMarkerRange, count);
    // Camera memory is the frame source with the recording's frames: play,
    // stepping and the exports walk them as they walk a file's.
    Readout().gCameraFrameCount = App().glngDisplayFrameCount;
    Readout().gSourceFrameCount = Readout().gCameraFrameCount;
  }

  // Step 17.
  void OperatorStop() {
    Info(LangText(kTextWaiting));
    CameraLog(OPERATOR_STOP_LINE, LOG_OPERATOR_STOP);
    if (m_kind == KIND_RUN) {
      if (m_s >= 0) m_s = Memory(REQ_REARM_BASE, 0, 1);
    } else if (m_vers.lngCommandVariant == kProfileSwitching) {
      // A result of 0 means that an abort was requested. For this variant the abort itself has
      // already reset the camera in trigger mode, so the rearm request is left out.
      if (m_w.DoAbortRecording(4) != 0 && m_s >= 0) m_s = Memory(REQ_REARM_ADDRESS);
    } else if (m_s >= 0) {
      m_s = Memory(REQ_REARM_ADDRESS);
    }
    if (m_s >= 0) m_s = Tries([this] { return Position(); });
    int32_t last = m_s;
    int32_t still = 0;
    // Waits until the camera has come to rest: either its state reads 0 or the position was
    // unchanged in four turns running. A movement from 50 to 51 starts the count again from 0.
    do {
      int32_t position = last;
      if (m_s >= 0) {
        m_s = Tries([this] { return Position(); });
        position = m_s;
      }
      if (m_s < 0) break;
      if (position == last) {
        ++still;
        ReadMemoryStatus(vb::VB_FALSE);
      } else {
        still = 0;
      }
      last = position;
      if (m_s >= 0) {
        bool rest = false;
        // A failed state is asked up to three times; the first valid answer ends the tries, and
        // only a 0 counts as rest.
        for (int i = 0; i < kTries; ++i) {
          m_s = Memory(REQ_READ_STATUS_Z1);
          if (m_s == 0) rest = true;
          if (m_s >= 0) break;
        }
        if (rest) break;
      }
      FrameNumber(position);
      Yield();
      if (m_s >= 0) m_s = Position();
    } while (m_s >= 0 && still < kRestTurns);
    if (m_s >= 0) m_s = Position();
    if (m_s >= 0) m_s = Position();
    ReadMemoryStatus(vb::VB_TRUE);
    if (m_vers.bolAutoSaveToSd != 0) m_s = m_w.Wait4SDWriteComplete();
    if (m_s < 0 || m_readBack) {
      ResetSequenceBar();
    } else {
      m_s = Memory(REQ_READ_RECORD_ALL);
      if (m_s == 0) m_readBack = true;
      if (m_s >= 0) m_n = m_s;
    }
  }

  // ---- steps 21 to 38 ----
  int16_t EndPart() {
    KGRAB::SetDisplayRoiColor(kColourYellow);
    KGRAB::UpdateFrameRangeControls();
    int32_t current = 1;
    if (m_app.gintRecordingMode != kModeRun && m_vers.lngTrailerCount != 0) {
      // With trailing frames the display starts at the reference frame, but never below frame 1.
      current = std::max<int32_t>(1, Readout().gReferenceFrame);
    }
    m_w.SetCurrentFrame(current);
    CameraLog(REFERENCE_FRAME_LINE + vb::Str(current), LOG_REFERENCE_FRAME);
    double date = 0;
    CamControl::FormatTimestamp(CamControl::TS_READ_REFERENCE_TIME, "", date, 0);
    m_m("LBLiNFO").visible = false;
    m_w.Sync();
    ClampCutRange();
    Yield();
    // The result is the action state after success or the negative camera result; the unusable
    // layout below overrides both.
    int32_t result = m_s >= 0 ? m_app.gActionState : m_s;
    if (m_layoutUnusable) result = RESULT_LAYOUT_UNUSABLE;
    // After an abort request the camera result is not passed on as a pending status.
    if (CamControl::IsAbortRequested() == 0) CamControl::SetStatusPending(m_s);
    WaitRecordTick();
    if (m_vers.bolStandby != 0 && m_vers.bolAutoSaveToSd == 0) {
      KGRAB::ShowMsgBox(LangText(kTextStandby), KGRAB::vbExclamation, m_app.gstrMsgTitle);
    }
    if (m_vers.bolStandby != 0) {
      m_vers.bolStandby = 0;
      CamControl::SetReadAddress(Cam().glngNumLin, Cam().glngLineLen);
    }
    if (!m_reconnected && m_s >= 0) {
      m_s = Memory(REQ_READ_STATUS_Z1);
      // The camera is asked once more whether it is idle; if not, the live stop is sent before the
      // shown frame is forgotten.
      if (m_s != 0) Frames().ReadAndShowFrame(0, FC_LIVE_STOP);
      Frames().ReadAndShowFrame(0, FC_FORGET_FRAME);
    }
    if (!m_m("hsbFrame").visible || m_permanent) {
      int32_t frame = 0, sequence = 0, value = 0;
      if (Trigger().HandleImageInfo(kLayoutCount, frame, sequence, value) != 0) {
        ResetSequenceBar();
        result = RESULT_LAYOUT_UNUSABLE;
      }
    }
    m_m.glngCameraRecordState = 2;
    if (result >= 0) Frames().ReadAndShowFrame(m_w.CurrentFrame(), FC_SHOW_FRAME);
    // Closes the abort bookkeeping opened in Prepare; after an abort this also writes back the
    // trailer count.
    m_w.DoAbortRecording(2);
    if (m_s < 0 || m_permanent) {
      m_w.DispStatus(m_vers.bolAutoSaveToSd != 0 ? kStatusSdTimeout : kStatusTimeout);
    } else {
      // DispStatus may change the frame number, so the caption is kept and set again after it.
      const std::string caption = m_w.FrameNumberCaption();
      m_w.DispStatus(kStatusClear);
      m_w.SetFrameNumberCaption(caption);
    }
    if (m_app.gbolfrmMainLoaded == 0) {
      KGRAB::ExitApplication();
      KGRAB::EndProgram();
    }
    m_vers.lngTrailerCount = m_savedTrailer;
    m_vers.bolMemoryStopPending = m_savedStopPending;
    ReadActualWritePointer();
    // With automatic save on, the buttons stay locked until StartRecord releases them after its
    // last pass.
    if (Files().AutoSaveMode() != 1) m_w.Dis_EnableButtonsForRecord(true);
    if (CamControl::HasFirmwareFeature4() != 0 && m_vers.bolAutoSaveToSd == 0) Remote(REQ_SEND_K, 0);
    m_vers.bolStandby = 0;
    if (Trigger().IsLoaded()) {
      auto& boxes = frmTrigger().Controls();
      boxes("chkStandby").value = 0;
      boxes("chkAutoSave2SD").value = 0;
    }
    m_m.glngCameraRecordState = 0;
    m_w.writeRecordLog(1);
    Trigger().ReloadSetTakeGeoFormIfOpen();
    m_w.Sync();
    return static_cast<int16_t>(result);
  }

  // Step 24: the cut range within the recorded frames, stored.
  void ClampCutRange() {
    const int32_t first = Readout().gSourceFirstFrame;
    const int32_t last = first + KGRAB::GetMarkerFrameCount() - 1;
    int32_t from = m_app.cutRangeFrom;
    int32_t to = m_app.cutRangeTo;
    // With frames 1 to 100, a start of 100 or more goes back to 1 and an end of 150 becomes 100.
    if (from >= last) from = first;
    if (to > last) to = last;
    // Each mark is set on its own, so a failure of the first does not prevent the second.
    Skip([&] { modPlay::SetCutRangeMark(0, from, true, true); });
    Skip([&] { modPlay::SetCutRangeMark(1, to, true, true); });
    Files().SaveAutoSaveParams();
  }

  // Step 26: one tick of tmrRecord, at least 500 ms.
  void WaitRecordTick() {
    // Zeroed before the timer starts, since the loop below waits for a tick to raise it; a closing
    // main window ends the wait as well.
    m_m.mlngRecordTicks = 0;
    auto& timer = m_m("tmrRecord");
    timer.interval = RECORD_TICK_MS;
    timer.enabled = true;
    CamControl::Waits().SetTimer(WaitService::TMR_RECORD, RECORD_TICK_MS, true);
    while (m_m.mlngRecordTicks == 0 && m_app.gbolfrmMainLoaded != 0) Yield();
  }

  frmMain& m_w;
  MainWindowModel& m_m;
  AppState& m_app;
  CamVersRecord& m_vers;
  const int16_t m_base;
  const int16_t m_port;
  // The result of the last camera request, negative on failure; the places that set it to 0 let
  // the following requests run again.
  int32_t m_s = 0;
  int16_t m_kind = KIND_RUN;
  // The frame number or frame count reached so far, from which the frame marker is set in
  // FinishCamera.
  int32_t m_n = 0;
  int32_t m_burstHigh = 0;
  int32_t m_state = 0;
  int32_t m_sequences = 1;
  std::string m_infoText;
  int32_t m_stateFailures = 0, m_positionFailures = 0, m_displayFailures = 0, m_reconnections = 0;
  // Once set, m_permanent stays for the rest of the pass, while m_retry is cleared after a
  // reconnection.
  bool m_permanent = false, m_retry = false, m_readBack = false, m_text213Shown = false;
  // Stays set for the whole pass, unlike m_reconnections, which falls back to 0 after a good turn.
  bool m_reconnected = false;
  bool m_layoutUnusable = false;
  int32_t m_savedTrailer = 0;
  int16_t m_savedStopPending = 0;
  int32_t m_firstTurnMs = 0;
};

}  // namespace

void SetCallTapForTest(std::function<void(const std::string& call)> tap) { Tap() = std::move(tap); }

// A new object for each recording makes sure that counters and flags of an earlier pass cannot
// carry over.
int16_t DoRecordNow(frmMain& w) {
  Recording recording(w);
  return recording.Run();
}

}  // namespace RecordLoop
