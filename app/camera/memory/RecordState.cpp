/*
 * Rebuilds the state of the recording memory in CamVers from the camera's status replies.
 * ReadRecordState runs the steps one after another: write pointer and write base, ring and frame
 * size, trailer, frames written, time stamp, reference frame. The helpers share CamVers and the
 * MemoryCall, so a step relies on what earlier ones stored: the saved pointer is divided by the
 * frame size found before it, and the reference frame counts back from the frames written. Moving
 * a step can therefore leave it working with values of the previous reading.
 */
#include "AppState.h"
#include "CamState.h"
#include "commands/MemoryCommands.h"
#include "commands/ReplyParsing.h"
#include "conversions/ParameterText.h"
#include "channel/WaitService.h"
#include "conversions/Timestamp.h"
#include "display/DisplayHelpers.h"
#include "display/InfoLines.h"
#include "exit/ExitPath.h"
#include "forms/MessageBox.h"
#include "frames/FrameRanges.h"
#include "ident/CameraHelpers.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "memory/MemoryCall.h"
#include "memory/MemoryPreparation.h"
#include "memory/MemoryRequest.h"
#include "memory/StatusReplies.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/ServiceTools.h"
#include "neighbours/TriggerDialog.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr int16_t kCheckFramesBefore = 0;           // service-menu item "Check Frames Before"
constexpr int16_t kLiveWithoutSerialCommands = 13;  // service-menu item

void Log(const std::string& text, int32_t category, int32_t counter) {
  KGRAB::WriteLogEntry(text, category, counter, App().gstrLogFile, 0);
}

bool ServiceMode() { return (App().gLogFlags & FLAG_SERVICE) != 0; }

// A nested request whose reply goes into `reply` (a blank asks for it).
int32_t Ask(const MemoryCall& call, int32_t request, std::string& reply, int32_t value1 = 0, int32_t value2 = 0) {
  // value1 and value2 are copies, so anything a request writes into them does not reach the
  // caller; answers come back as the return value and in the reply.
  return DoMemoryRequest(call.set, call.port, request, value1, value2, reply);
}

// Looks at the first character only. The blank preset before a request is code 32 and fails, so a
// text that was never filled in counts as absent.
bool Printable(const std::string& text) { return !text.empty() && text[0] >= 33 && text[0] <= 126; }

// Positions count from 1. A start beyond the end gives an empty text instead of the exception
// substr would throw; a start of 0 wraps to a huge number and ends up there too.
std::string Mid(const std::string& text, size_t start, size_t length) {
  return start - 1 < text.size() ? text.substr(start - 1, length) : std::string();
}

// Step 4: the write base, read twice when it is not frame 1.
int32_t CheckWriteBase(const MemoryCall& call) {
  auto& vers = Cam().CamVers;
  vers.strStatusZ2 = " ";
  int32_t value1 = 0;
  vers.lngWriteBaseFrame = Ask(call, REQ_READ_STATUS_Z2, vers.strStatusZ2, value1);
  // The return value becomes the call's result: 2 lets ReadRecordState set the cut range, 3 opens
  // the way to the saved information texts.
  if (vers.lngWriteBaseFrame == 1) return 2;
  const int32_t first = vers.lngWriteBaseFrame;
  // Only the reply text of the second reading is kept, so the messages show the first reading's
  // frame number beside the second reading's address.
  Ask(call, REQ_READ_STATUS_Z2, vers.strStatusZ2);
  if (ServiceMode() && first != 0) {
    Log("Error: wrong write base adresse detected: " + vb::Str(first) + ", " + vers.strStatusZ2, -1, 0);
    KGRAB::ShowMsgBox("Wrong writebase pointer detected (frame number = " + vb::Str(first) + ", adresse = " +
                          vers.strStatusZ2 + " Hex$ )",
                      KGRAB::vbCritical, App().gstrMsgTitle);
  }
  // Later steps find frame 1 as the base whatever was read; the 3 returned is what still tells of
  // the mismatch.
  vers.lngWriteBaseFrame = 1;
  return 3;
}

// Step 9: the state that request 223 kept in the camera's information
// texts after the recording.
void RecoverFromInfoTexts(MemoryCall& call, int32_t memory, int32_t& trailer) {
  auto& vers = Cam().CamVers;
  std::string text[4] = {"", " ", " ", " "};
  // Index 0 stays unused so that the array index equals the text number sent with the request.
  for (int i = 1; i <= 3; ++i) Ask(call, REQ_READ_INFO_TEXT, text[i], i);
  if (!Printable(text[1]) || !Printable(text[2]) || !Printable(text[3])) return;
  if (text[1].find("invalid!") != std::string::npos || text[2].find("invalid!") != std::string::npos) return;
  // The saved state is used only when the live reading did not confirm a write base of 1 and no
  // fault is noted in the call.
  if (call.result != 3 || call.faultNumber != 0) return;
  // The first text holds Z1 in characters 1 to 8 and Z6 in 9 to 16; Z4 is in characters 9 to 16 of
  // the second. A text that is too short gives an empty word, which ParseHexReply rejects.
  const std::string z1 = Mid(text[1], 1, 8), z6 = Mid(text[1], 9, 8), z4 = Mid(text[2], 9, 8);
  // This step comes first because capacity, write pointer and trailer below are all worked out
  // with the frame size it stores.
  RunMemoryStep(call, "saved status word", [&] {
    vers.bolWrapAround = StatusWrapFlag(z1);
    vers.bolTriggered = StatusTriggerFlag(z1);
    int16_t wrap = 0;
    vers.lngStatusFrameUnits = CalcMemoryValue(ParseHexReply(z1), vers.lngStatusLineUnits, vers.lngStatusLines, wrap);
    if (vers.lngStatusFrameUnits < 1) vers.lngStatusFrameUnits = call.frameUnits;
  });
  RunMemoryStep(call, "saved capacity", [&] {
    if (vers.lngStatusFrameUnits == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "no frame size");
    // The units before startUnits hold no frames. With 1000 units of memory, a start at 100 and 90
    // units per frame the capacity is 10 frames; a remainder is dropped.
    vers.lngCapacityFrames = vb::CheckedLong((static_cast<int64_t>(memory) - call.startUnits) / vers.lngStatusFrameUnits);
    vers.lngRingFrames = vers.lngCapacityFrames;
  });
  RunMemoryStep(call, "saved write pointer", [&] {
    int32_t frameInSequence = 0;
    vers.lngWriteFrameAct = ParseStatusZ4(z4, vers.lngStatusFrameUnits, call.startUnits, memory, frameInSequence);
  });
  RunMemoryStep(call, "saved trailer", [&] { trailer = ParseStatusZ6(z6, vers.lngStatusFrameUnits); });
  // A trailer proves a trigger even when the trigger bit of the saved status word is clear.
  if (trailer > 0) vers.bolTriggered = vb::VB_TRUE;
}

// Decides by camera type and version whether the time stamp can come from memory words. For the
// first type the limit depends on the sub kind: version 2.5 is enough for a nonzero sub kind, but
// not for sub kind 0, which needs 3.0.
bool UsesMemoryWords() {
  const auto& vers = Cam().CamVers;
  if (App().gTestLoopActive && Service().TimeFromFrameChecked()) return false;
  if (vers.CameraType == CAMTYPE_KESTRA6) return vers.dblVersion3 >= (vers.lngSubKind == 0 ? 3.0 : 2.27);
  if (vers.CameraType == CAMTYPE_KESTRA7) return vers.dblVersion3 >= 0.64;
  return false;
}

// Step 11 from the camera's memory words: true when both were read.
bool TimeStampFromMemoryWords(MemoryCall& call) {
  std::string low = " ", high = " ";
  if (Ask(call, REQ_READ_MEMORY_WORD, low, 0) < 0) return false;
  if (Ask(call, REQ_READ_MEMORY_WORD, high, 1) < 0) return false;
  const int32_t lowWord = HexToLong(low, 1, 8), highWord = HexToLong(high, 1, 8);
  // Only the low word enters the time; the high word is read as a condition for success and for
  // the log. A CounterToTime result of 2500000 becomes 2.5 seconds.
  const double seconds = Frames().CounterToTime(lowWord) / 1000000.0;
  RunMemoryStep(call, "time text", [&] {
    double date = 0;
    std::string text = FormatTimestamp(TS_NOW_TEXT, "", date, -seconds);
    Ask(call, REQ_STORE_TIME_TEXT, text);
  });
  const int32_t flags = App().gLogFlags;
  if ((flags & (LOG_DEBUG | LOG_GRAB)) != 0)
    Log("IIF timestamp via :md? " + vb::Hex32(highWord) + vb::Hex32(lowWord) + " Hex ", flags & LOG_GRAB, 7);
  return true;
}

// Step 11 from a live frame: true when one came.
bool TimeStampFromFrame(MemoryCall& call) {
  auto& cam = Cam();
  cam.gLayoutFromNextFrame = vb::VB_TRUE;
  FrameReadout& frames = Frames();
  frames.ReadAndShowFrame(0, FC_NO_SKIP_NEXT_LIVE);
  bool taken = false;
  // A failed live start uses up one of the three attempts and goes straight to the next. When the
  // start works but the next frame fails, the status word is requested first, and the service-menu
  // item can end the attempts early.
  for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
    if (frames.ReadAndShowFrame(0, FC_LIVE_START) != 0) continue;
    if (frames.ReadAndShowFrame(0, FC_LIVE_NEXT) == 0) {
      cam.gLayoutFromNextFrame = vb::VB_FALSE;
      taken = true;
      break;
    }
    DoMemoryRequest(call.set, call.port, REQ_READ_STATUS_Z1);
    if (App().gaServiceMenuState[kLiveWithoutSerialCommands] != 0) break;
  }
  // The loop is left by break, not by return, so the memory restart and the new status reading
  // follow with or without a frame.
  DoMemoryRequest(call.set, cam.gCommandPort, REQ_RESTART_MEMORY);
  ReadMemoryStatus(vb::VB_TRUE);
  return taken;
}

// Step 12: frame 0 read twice must show one frame counter; 0, a read
// error, the reconnection's code or -7.
int32_t CheckFrameZero() {
  // Each attempt reads frame 0 twice and compares the counters CamVers holds after each reading,
  // so the first must be copied before the second reading replaces it.
  auto& vers = Cam().CamVers;
  FrameReadout& frames = Frames();
  int32_t outcome = 0;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    outcome = frames.ReadAndShowFrame(0, FC_SHOW_FRAME);
    if (outcome == 0) {
      const int32_t first = vers.lngIifFrameCounter;
      if (attempt > 1)
        Log("after error reading frame 0 with MIF, retry nr." + vb::Str(attempt - 1) + " was successful", -1, 1);
      outcome = frames.ReadAndShowFrame(0, FC_SHOW_FRAME);
      if (outcome == 0 && vers.lngIifFrameCounter != first) {
        Log("error twice reading frame 0:  framecounter in IIF is different: " + vb::Hex32(first) + "/" +
                vb::Hex32(vers.lngIifFrameCounter) + " ==> reopen hpxgbit",
            -1, 1);
        const int32_t reconnected = KGRAB::ReconnectGrabber(App().gDeviceNumber);
        // Different counters never count as success: even when the reconnection returns 0 the
        // outcome is -7, so the loop tries again or reports the failure.
        outcome = reconnected != 0 ? reconnected : -7;
      }
    }
    // With lngRecordPhase at 0 there is a single attempt, whatever its outcome.
    if (outcome == 0 || vers.lngRecordPhase == 0) break;
    Log("error reading frame 0 with MIF, retry nr. " + vb::Str(attempt), -1, 1);
    // The pause separates attempts; after the third there is nothing left to wait for.
    if (attempt < 3) KGRAB::SleepLogged(250);
  }
  return outcome;
}

// Step 15: the reference (trigger) frame.
void SetReferenceFrame(const MemoryCall& call, int32_t trailer) {
  auto& vers = Cam().CamVers;
  std::string text;
  if (vers.bolTriggered != 0 && trailer >= 1) {
    // With bolLastFrameFlag set, lngRefFrame keeps its value and is only logged.
    if (vers.bolLastFrameFlag == 0) {
      // The trailer includes the reference frame itself, hence the 1: with 100 frames written and
      // a trailer of 30 it is frame 71. A trailer of 120 would give -19 and is held at frame 1.
      const int64_t frame = static_cast<int64_t>(vers.lngWriteFrameCountAct) - trailer + 1;
      vers.lngRefFrame = frame < 1 ? 1 : static_cast<int32_t>(frame);
    }
    text = "set lngRefFrame = " + vb::Str(vers.lngRefFrame) + ", lngWriteFrameCountAct = " +
           vb::Str(vers.lngWriteFrameCountAct) + ", lngTrailerFrame = " + vb::Str(trailer);
  } else {
    vers.lngRefFrame = 1;
    text = "set lngRefFrame = " + vb::Str(1);
  }
  if ((App().gLogFlags & (LOG_CAMERA | LOG_DEBUG)) != 0) Log(text, LOG_CAMERA, call.request);
}

}  // namespace

// Returns 0 without asking the camera for any status when one of the three versions is not above
// zero, otherwise 2 or 3 from the write-base check.
int32_t ReadRecordState(MemoryCall& call) {
  auto& cam = Cam();
  auto& app = App();
  auto& vers = cam.CamVers;
  // 1-2.
  vers.lngIifLineLen = vers.lngIifNumLin = 0;
  vers.strStatusZ1 = vers.strStatusZ4 = vers.strStatusZ6 = " ";
  // Written as a negated comparison, the test also catches a version that is not a number.
  if (!(vers.dblVersion2 > 0) || !(vers.dblVersion4 > 0) || !(vers.dblVersion3 > 0)) {
    KGRAB::UpdateStatusBar();
    return 0;
  }
  int32_t memory = 0;
  RunMemoryStep(call, "memory size", [&] { memory = GetMemorySizeUnits(vb::VB_TRUE); });

  // 3-5: the actual write pointer and the write base.
  int32_t frameInSequence = 0;
  vers.lngWriteFrameAct = Ask(call, REQ_READ_STATUS_Z4, vers.strStatusZ4, frameInSequence);
  bool valid = vers.lngWriteFrameAct > 0;
  // A frame number of 0 is still valid if the raw pointer stands exactly at the start of the
  // frames. The reply is parsed only when the frame number has not settled the matter, as parsing
  // throws on an empty or non-hexadecimal text.
  RunMemoryStep(call, "write pointer", [&] { valid = valid || ParseHexReply(vers.strStatusZ4) == call.startUnits; });
  call.result = 3;
  if (valid) {
    const int32_t read = vers.lngWriteFrameAct;
    // A positive value2 from the caller takes the place of the pointer just read; the reading is
    // kept for the message below.
    if (*call.value2 > 0) vers.lngWriteFrameAct = *call.value2;
    // Multiplied in 64 bits so that a large layout cannot overflow. With 8 sequences of 500
    // frames, 4000 is the last pointer accepted and 4001 is set back to 1.
    const int64_t layout = static_cast<int64_t>(vers.lngFramesPerSequence) * vers.lngSequenceCount;
    if (vers.lngWriteFrameAct > layout) {
      Log("Error: actual write pointer too big: " + vb::Str(vers.lngWriteFrameAct) + ", " + vers.strStatusZ4, -1, 0);
      vers.lngWriteFrameAct = 1;
      if (ServiceMode())
        KGRAB::ShowMsgBox("wrong actual write pointer detected (" + vb::Str(read) + " )", KGRAB::vbCritical,
                          app.gstrMsgTitle);
    }
    call.result = CheckWriteBase(call);
  }

  // 6-7: the ring and the status word.
  if (vers.strBase128.empty()) {
    RunMemoryStep(call, "ring", [&] {
      const int64_t units = static_cast<int64_t>(vers.lngEndFrameNumber) * call.frameUnits;
      // The first three characters of the built command are dropped and the rest is stored.
      vers.strBase128 = BuildMemoryCommand(MEMCMD_SET_BASE, vb::CheckedLong(units), BASE_SELECTOR_2, "").substr(3);
      vers.lngRingFrames = vers.lngEndFrameNumber;
    });
  }
  Ask(call, REQ_READ_STATUS_Z1, vers.strStatusZ1);
  RunMemoryStep(call, "status word", [&] {
    vers.bolWrapAround = StatusWrapFlag(vers.strStatusZ1);
    vers.bolTriggered = StatusTriggerFlag(vers.strStatusZ1);
    int16_t wrap = 0;
    vers.lngStatusFrameUnits =
        CalcMemoryValue(ParseHexReply(vers.strStatusZ1), vers.lngStatusLineUnits, vers.lngStatusLines, wrap);
  });
  // Stands outside the step so that a frame size below 1 is replaced even when the status word
  // could not be evaluated.
  if (vers.lngStatusFrameUnits < 1) vers.lngStatusFrameUnits = call.frameUnits;
  vers.lngCapacityFrames = vers.lngEndFrameNumber;
  vers.lngRingFrames = vers.lngCapacityFrames;

  // 8: the trailer.
  const int32_t oldTrailer = vers.lngTrailerCount;
  // The previous count was copied just before, because this assignment overwrites it and the check
  // below compares the two.
  vers.lngTrailerCount = Ask(call, REQ_READ_STATUS_Z6, vers.strStatusZ6);
  RunMemoryStep(call, "frames before the trailer", [&] {
    int32_t toFrame = 0;
    vers.lngFramesBeforeTrailer = KGRAB::FrameCountBetween(vers.lngTrailerCount, toFrame);
  });
  if (vers.lngTrailerCount > 0) vers.bolTriggered = vb::VB_TRUE;
  if (app.gaServiceMenuState[kCheckFramesBefore] != 0 && app.gStartRecordAfterPowerUp == 0 &&
      vers.lngTrailerCount != oldTrailer) {
    KGRAB::ShowMsgBox("Wrong trailercount read: " + vb::Str(vers.lngTrailerCount) + ", should be: " + vb::Str(oldTrailer),
                      0, "");
  }

  // 9-10: the information texts, frames written and the cut range.
  int32_t trailer = vers.lngTrailerCount;
  // The trailer is handed over as a local copy: a count recovered from the texts moves the
  // reference frame, while lngTrailerCount keeps what the camera replied.
  if (vers.lngTypeGroup != 1) RecoverFromInfoTexts(call, memory, trailer);
  // After a wrap the whole ring holds frames, so the pointer no longer tells how many: with a ring
  // of 4000 and the pointer at 120 the count is 4000, without a wrap 120.
  vers.lngWriteFrameCountAct = vers.bolWrapAround != 0 ? vers.lngRingFrames : vers.lngWriteFrameAct;
  if (call.result == 2) {
    KGRAB::CutRangeFrom(vers.lngWriteBaseFrame);
    KGRAB::CutRangeTo(vers.lngWriteFrameCountAct);
  }

  // 11-13: the time stamp and the check of frame 0.
  bool stamped = UsesMemoryWords() && TimeStampFromMemoryWords(call);
  bool failed = false;
  if (!stamped) failed = !TimeStampFromFrame(call);
  // The result replaces the one from the live frame: if frame 0 reads cleanly, a missing time
  // stamp no longer counts as a failure.
  if (vers.bolRecordingOnConnect == 0 && cam.gMemInfoFieldUnits >= 1) failed = CheckFrameZero() != 0;
  if (failed) {
    int32_t sequences = vers.lngSequenceCount, unused = 0;
    Trigger().HandleSequenceBar(0, sequences, unused);
    int32_t frame = vers.lngEndFrameNumber;
    KGRAB::SetFrameMarker(2, frame);
  }
  RunMemoryStep(call, "time texts", [] {
    double date = 0;
    FormatTimestamp(TS_READ_RECORD_TIME, "", date, 0);
    FormatTimestamp(TS_READ_REFERENCE_TIME, "", date, 0);
  });

  // 15-17: the reference frame, the frame count, the parameter texts and
  // the trailer's control value.
  SetReferenceFrame(call, trailer);
  int32_t unusedFrame = 0, unusedSequence = 0, unusedValue = 0;
  // Must follow SetReferenceFrame, which counts back from the value of lngWriteFrameCountAct that
  // is replaced here.
  vers.lngWriteFrameCountAct = Trigger().HandleImageInfo(2, unusedFrame, unusedSequence, unusedValue);
  RunMemoryStep(call, "parameter text", [&] { FormatParameterText(call.set, 0); });
  DoMemoryRequest(call.set, call.port, REQ_CALC_CONTROL, 0, vers.lngTrailerCount);
  KGRAB::UpdateStatusBar();
  return call.result;
}

}  // namespace CamControl
