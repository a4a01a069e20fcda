/*
 * Translates a memory request into commands, an expected reply length and changes to the camera
 * record, and judges the replies that come back. Calculating requests set the result or the
 * caller's values directly and leave the list empty. Nested requests run at once, so their
 * commands reach the camera before those listed by the outer request. The address word is built
 * from the stored memory configuration by clearing or setting its low bits, and many requests
 * depend on the order in which address, control and base registers are written.
 */
#include "AppState.h"
#include "CamState.h"
#include "commands/MemoryCommands.h"
#include "conversions/ParameterText.h"
#include "conversions/Timestamp.h"
#include "defaults/MemoryAddress.h"
#include "ident/CameraHelpers.h"
#include "ident/FeatureGates.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "memory/MemoryCall.h"
#include "memory/MemoryRequest.h"
#include "memory/StatusReplies.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "registers/CorrectionCommands.h"
#include "registers/RegisterValues.h"
#include "requests/CameraRequest.h"
#include "texts/Formatting.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr int16_t kStatusReplyLength = 8;
constexpr int16_t kInfoTextLength = 16;
constexpr int16_t kLiveWithoutSerialCommands = 13;  // service-menu item
constexpr int16_t kTestIifBytes = 5;                // service-menu item "test IIF byte 15 to 18"
constexpr int16_t kPhysicalFrameOrder = 10;         // service-menu item "show physical frame order"
const char* const kInvalidText = "invalid!invalid!";

// The configured address word, the starting point of the address commands here; callers clear or
// set bits in a copy, never in the record.
int32_t A() { return Cam().CamVers.lngMemoryConfig; }
// Keeps the low 32 bits, so a sum formed in 64 bits can be used as a register pattern even when
// bit 31 is set.
int32_t Bits(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

std::string R1(int32_t value) { return BuildMemoryCommand(MEMCMD_SET_ADDRESS, value, 0, ""); }
std::string R2(int16_t selector, int32_t value) { return BuildMemoryCommand(MEMCMD_SET_BASE, value, selector, ""); }
std::string R3(int32_t value) { return BuildMemoryCommand(MEMCMD_SET_CONTROL, value, 0, ""); }
// Takes the value part from the end of a command; a text of eight characters or fewer comes back
// whole.
std::string Last8(const std::string& text) { return text.size() > 8 ? text.substr(text.size() - 8) : text; }

bool ServiceItem(int16_t item) { return App().gaServiceMenuState[static_cast<size_t>(item)] != 0; }

double Par(const MemoryCall& call, int row) { return App().gaCamPar(call.set, row); }

int32_t Memory() { return GetMemorySizeUnits(vb::VB_TRUE); }

// Rounds towards zero, so an incomplete frame is not counted: 1000 units at 300 per frame give 3.
// The thrown error lets the surrounding step log the fault and go on.
int32_t DivideByFrame(int64_t units, int32_t frameUnits) {
  if (frameUnits == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "frame size 0");
  return vb::CheckedLong(units / frameUnits);
}

// R2(0, 0), R2(64, 0), R2(128, F), R2(192, F).
void AddBasePointers(MemoryCall& call) {
  call.list.Add(R2(BASE_SELECTOR_0, 0));
  call.list.Add(R2(BASE_SELECTOR_1, 0));
  call.list.Add(R2(BASE_SELECTOR_2, call.frameUnits));
  call.list.Add(R2(BASE_SELECTOR_3, call.frameUnits));
}

// Runs a whole request, including its exchange, before returning. The values are passed as copies,
// so only the result and the camera record carry anything back.
int32_t Nested(const MemoryCall& call, int32_t request, int32_t value1 = 0, int32_t value2 = 0) {
  return DoMemoryRequest(call.set, call.port, request, value1, value2);
}

void ApplySetReadAddress(MemoryCall& call) {
  // Guarded on its own, so a fault here does not keep the rest of the request from being built.
  RunMemoryStep(call, "read address",
                [&] { SetReadAddress(vb::CLng(Par(call, CP_NumLin)), vb::CLng(Par(call, CP_LineLen))); });
}

// 207: the frames that fit the memory, or the sequences' frames.
int32_t CalcFrameCapacity(MemoryCall& call) {
  auto& cam = Cam();
  auto& vers = cam.CamVers;
  // The default is stored in the record, so later users of the size see it too.
  if (vers.lngMemorySize == 0) vers.lngMemorySize = cam.gDefaultMemoryUnits;
  int32_t frames = 0;
  if (vers.lngSequenceCount > 1) {
    frames = vb::CheckedLong(static_cast<int64_t>(vers.lngFramesPerSequence) * vers.lngSequenceCount);
  } else {
    // The frame area starts at S, so that part is not available: 10000 units, S = 1000 and F = 300
    // leave room for 9000 / 300 = 30 frames.
    frames = DivideByFrame(static_cast<int64_t>(vers.lngMemorySize) - call.startUnits, call.frameUnits);
  }
  vers.lngEndFrameNumber = frames;
  // A ring length that is already set is kept; only a missing one takes the full capacity.
  if (vers.lngRingFrames < 1) vers.lngRingFrames = frames;
  return frames;
}

// 242: the size of one sequence in units, frames per sequence, sequences.
int32_t CalcSequenceLayout(MemoryCall& call) {
  auto& vers = Cam().CamVers;
  // The argument wins, then the parameter set, then 1, which also keeps the division below from
  // meeting a zero count.
  int32_t count = *call.value1;
  if (count == 0) count = vb::CLng(Par(call, CP_Sequence_Count));
  if (count == 0) count = 1;
  const int64_t memory = Memory();
  // Each sequence gives up S units, and the rest is cut to whole frames. With 10000 units, S =
  // 1000, F = 300 and 2 sequences: 8000 / 2 = 4000, cut to 13 frames or 3900 units.
  int64_t units = (memory - static_cast<int64_t>(call.startUnits) * count) / count;
  units = static_cast<int64_t>(DivideByFrame(units, call.frameUnits)) * call.frameUnits;
  // Takes S off once more after the cut: 3900 units become 2900, which hold 9 whole frames.
  if (vers.bolDoubleSpeedActive != 0) units -= call.startUnits;
  vers.lngFramesPerSequence = DivideByFrame(units, call.frameUnits);
  vers.lngSequenceCount = count;
  return vb::CheckedLong(units);
}

// 239: the trailer count scaled for the control word. A control that does
// not fit bits 0 to 29 would select another sub-register of ":R3": it is
// refused and the count and control stay.
void CalcControl(MemoryCall& call) {
  auto& cam = Cam();
  auto& vers = cam.CamVers;
  const int32_t trailer = *call.value2;
  // The scale depends on the address mode. For 10 trailer frames and F = 300, mode 0 gives 10 *
  // 2400 = 24000, mode 1 gives 40 and other modes 80.
  int32_t scale = 8;
  if (cam.gMemoryAddressMode == 0) scale = vb::CheckedLong(static_cast<int64_t>(call.frameUnits) * 8);
  if (cam.gMemoryAddressMode == 1) scale = 4;
  const int64_t control = static_cast<int64_t>(trailer) * scale;
  if (control < 0 || control > 0x3FFFFFFF) {
    KGRAB::WriteLogEntry("DoMemoryRequest: trailer count" + vb::Str(trailer) + " refused, its control value " +
                             std::to_string(control) + " does not fit the control word",
                         -1, call.request, App().gstrLogFile, 0);
    return;
  }
  // Count and control are stored together, so the record always holds a matching pair after an
  // accepted value.
  vers.lngTrailerControl = WrapLongArithmetic(3, trailer, scale);
  vers.lngTrailerCount = trailer;
}

// 213: the sequence of frame value1.
void CalcFrameIndex(MemoryCall& call) {
  auto& vers = Cam().CamVers;
  // Leaves value2 as the caller passed it.
  if (vers.bolLastFrameFlag == 0) return;
  if (vers.lngRecordPhase == 1) {
    // When no sequence length is known, the whole recording counts as one sequence. With 13 frames
    // per sequence, frames 1 to 13 give index 0 and frame 14 gives 1.
    if (vers.lngFramesPerSequence == 0) vers.lngFramesPerSequence = vers.lngEndFrameNumber;
    if (vers.lngFramesPerSequence == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "no frames per sequence");
    *call.value2 = (*call.value1 - 1) / vers.lngFramesPerSequence;
    return;
  }
  int32_t frame = *call.value1, sequence = 0, value = 0;
  Trigger().HandleImageInfo(1, frame, sequence, value);
  *call.value2 = sequence;
}

// 214: the address of frame value1 in the memory, sent as base 64 (value2
// 0) or returned in value2.
void FrameAddress(MemoryCall& call) {
  auto& cam = Cam();
  auto& vers = cam.CamVers;
  const int32_t frame = *call.value1;
  // Has to be read before value2 is overwritten with the address.
  const bool send = *call.value2 == 0;
  int64_t address = 0;
  bool stopFirst = false;
  if (frame == 0) {
    address = cam.gMemInfoFieldUnits;
  } else if (ServiceItem(kPhysicalFrameOrder)) {
    // Frames count from 1: frame 3 with 300 units per frame and S = 1000 lies at 2 * 300 + 1000 =
    // 1600. The ring position is ignored in this order.
    address = static_cast<int64_t>(frame - 1) * vers.lngStatusFrameUnits + call.startUnits;
  } else {
    const int32_t sequences = Trigger().GetSequenceCount();
    // With several sequences, or a single one that has its last frame flagged outside phase 1, the
    // trigger dialog knows the address; otherwise it follows from the ring position.
    if ((sequences > 1 && vers.bolMultiSequence != 0) ||
        (sequences == 1 && vers.bolLastFrameFlag != 0 && vers.lngRecordPhase != 1)) {
      int32_t f = frame, sequence = 0, value = 0;
      address = Trigger().HandleImageInfo(1, f, sequence, value);
    } else {
      int64_t position = frame;
      // In a wrapped ring, frame 1 is the one after the write position. With base 1, 30 ring
      // frames and write frame 10, frame 5 is at position 15, while frame 25 reaches 35, passes
      // the end and becomes 1 + 25 - 20 - 1 = 5.
      if (vers.bolWrapAround != 0) {
        position = static_cast<int64_t>(vers.lngWriteFrameAct) + frame;
        if (position >= static_cast<int64_t>(vers.lngWriteBaseFrame) + vers.lngRingFrames)
          position = static_cast<int64_t>(vers.lngWriteBaseFrame) + frame -
                     (static_cast<int64_t>(vers.lngRingFrames) - vers.lngWriteFrameAct) - 1;
      }
      address = (position - 1) * vers.lngStatusFrameUnits + call.startUnits;
    }
    // The pending stop is used up once, even when the address is only returned. The stop command
    // itself is added only if the address is also sent.
    if (vers.bolMemoryStopPending != 0) {
      vers.bolMemoryStopPending = 0;
      stopFirst = send;
    }
  }
  // The offset applies to each kind of address above; a sum outside 32 bits is a fault, not a
  // wrapped address.
  const int32_t result = vb::CheckedLong(address + App().gFrameAddressOffset);
  if (!send) {
    *call.value2 = result;
    return;
  }
  // Writing has to be stopped before the read pointer moves, so this precedes the base command.
  if (stopFirst) call.list.Add(R3(0));
  call.list.Add(R2(BASE_SELECTOR_1, result));
}

// 225: the ring of a new recording.
void SetupRing(MemoryCall& call) {
  auto& vers = Cam().CamVers;
  vers.lngControlMode = 0;
  ApplySetReadAddress(call);
  // Goes out during building, so the low two address bits and the control register are cleared
  // before any ring pointer is written.
  Nested(call, REQ_SET_ADDRESS_CONTROL);
  // Also stores the number of sequences and frames per sequence, besides returning the ring size
  // in units.
  const int32_t ringUnits = Nested(call, REQ_CALC_SEQUENCE_LAYOUT, *call.value1);
  // Two empty entries make a pause of two ticks, half a second, before the base pointers are
  // written.
  call.list.Add("");
  call.list.Add("");
  call.list.Add(R2(BASE_SELECTOR_0, call.startUnits));
  const std::string writeBase = R2(BASE_SELECTOR_1, call.startUnits);
  call.list.Add(writeBase);
  const std::string ring = R2(BASE_SELECTOR_2, ringUnits);
  call.list.Add(ring);
  call.list.Add(R2(BASE_SELECTOR_3, call.frameUnits));
  // The values just written are kept as text, so that REQ_WRITE_INFO_TEXTS can put them into the
  // information texts.
  vers.strStatusZ2 = Last8(writeBase);
  vers.strBase128 = Last8(ring);
  vers.lngRingFrames = *call.value2;
  vers.lngWriteBaseFrame = 1;
  vers.lngWriteFrameAct = 1;
  // Runs before the list built above is sent, so the old information texts are overwritten before
  // the new ring is set up.
  Nested(call, REQ_INVALIDATE_INFO);
}

// The ":r7" pair that starts writing: register 7 without, then with bit 1.
void AddRecordStartMode(MemoryCall& call) {
  // The mask 4093 (0xFFD) clears bit 1 and limits the value to three hexadecimal digits: 0x012 is
  // sent as 010, then as 012.
  const int32_t mode = BuildModeRegister7(call.set) & 4093;
  call.list.Add(":r7" + KGRAB::FormatHexPadded3(mode, 3));
  call.list.Add(":r7" + KGRAB::FormatHexPadded3(mode | 2, 3));
}

// ":i0" + the time text, unless the information field is under test or the
// camera is of type group 1.
void AddTimeText(MemoryCall& call) {
  if (ServiceItem(kTestIifBytes) || Cam().CamVers.lngTypeGroup == 1) return;
  double date = 0;
  call.list.Add(BuildMemoryCommand(MEMCMD_WRITE_INFO, 0, 0, FormatTimestamp(TS_NOW_TEXT, "", date, 0)));
}

void FormatRecordTime(MemoryCall& call) {
  // A fault while reading the time is logged and the recording still starts.
  RunMemoryStep(call, "record time", [] {
    double date = 0;
    FormatTimestamp(TS_READ_RECORD_TIME, "", date, 0);
  });
}

// The re-arm of 228 and of 229 with a trailer.
std::string RearmAddress() {
  const auto& vers = Cam().CamVers;
  // The sum is formed in 64 bits and cut afterwards, so it cannot overflow. Cameras without this
  // firmware feature also need 0x08000000 in the address control.
  if (HasFirmwareFeature4() != 0) return R1(A() | Bits(static_cast<int64_t>(vers.lngAddressControl) + 1));
  return R1(A() | Bits(static_cast<int64_t>(vers.lngAddressControl) + 0x08000001));
}

int16_t RawWorkingSetLength() {
  const auto& vers = Cam().CamVers;
  // The length must match exactly, or the exchange counts as failed and is repeated. Within type
  // group 1 the camera type is tested before the version; version 1.15 already expects 170 bytes
  // and 1.17 expects 265.
  if (vers.lngTypeGroup != 1) return 128;
  if (vers.CameraType == CAMTYPE_KESTRA6 || vers.CameraType == CAMTYPE_KESTRA7) return 528;
  if (vers.dblVersion2 < 1.15) return 161;
  if (vers.dblVersion2 < 1.17) return 170;
  return 265;
}

void AddInfoTexts(MemoryCall& call, const std::string& text1, const std::string& text2, const std::string& text3) {
  // Type group 1 gets no texts, so a request that consists of them sends nothing.
  if (Cam().CamVers.lngTypeGroup == 1) return;
  call.list.Add(BuildMemoryCommand(MEMCMD_WRITE_INFO, 0, 1, text1));
  call.list.Add(BuildMemoryCommand(MEMCMD_WRITE_INFO, 0, 2, text2));
  call.list.Add(BuildMemoryCommand(MEMCMD_WRITE_INFO, 0, 3, text3));
}

}  // namespace

void BuildMemoryRequest(MemoryCall& call) {
  auto& cam = Cam();
  auto& vers = cam.CamVers;
  const int32_t unit = cam.gPixelsPerMemUnit;
  switch (call.request) {
    case REQ_STORE_TIME_TEXT:
      // Keeps the text on this side only; REQ_READ_INFO_TEXT hands it back for text number 0.
      cam.block.astrSetText.at(static_cast<size_t>(call.set)) = *call.text;
      break;
    case REQ_WRITE_INFO_TEXT0:
      call.list.Add(BuildMemoryCommand(MEMCMD_WRITE_INFO, 0, 0, *call.text));
      break;
    case REQ_SETUP_MEMORY:
      ApplySetReadAddress(call);
      vers.lngControlMode = 0;
      // Clears bit 4 and keeps the other configuration bits. The control register is then zeroed
      // before the base pointers change.
      call.list.Add(R1(A() & ~16));
      call.list.Add(R3(0));
      AddBasePointers(call);
      // Makes the next ring address that FrameAddress sends start with a zero control word.
      vers.bolMemoryStopPending = vb::VB_TRUE;
      break;
    case REQ_RESTART_MEMORY:
      CompletePendingGrab();
      vers.lngControlMode = 0;
      vers.bolMemoryStopPending = vb::VB_FALSE;
      // The record is reset even when the service item suppresses the commands.
      if (ServiceItem(kLiveWithoutSerialCommands)) break;
      call.list.Add(R3(0));
      call.list.Add(R1(A() & ~1));
      break;
    case REQ_CLEAR_CONTROL:
      vers.lngControlMode = 0;
      break;
    case REQ_SET_ADDRESS_CONTROL:
      call.list.Add(R1(A() & ~3));
      call.list.Add(R3(0));
      break;
    case REQ_SETUP_MEMORY_FULL:
      CompletePendingGrab();
      vers.lngControlMode = 0;
      call.list.Add(R3(0));
      // Clears bits 0, 1 and 4 together (1 + 2 + 16 = 19), after the control register has been
      // zeroed.
      call.list.Add(R1(A() & ~19));
      AddBasePointers(call);
      break;
    case REQ_CALC_FRAME_CAPACITY:
      call.result = CalcFrameCapacity(call);
      break;
    case REQ_PREPARE_RECORDING: {
      ApplySetReadAddress(call);
      vers.lngControlMode = 0;
      if (!ServiceItem(kLiveWithoutSerialCommands)) {
        const bool newerSet = vers.CameraType == CAMTYPE_KESTRA6 || vers.CameraType == CAMTYPE_KESTRA7;
        // Types 6 and 7 get the control register zeroed first and one tick of pause; the others
        // get two ticks and no zeroing.
        if (newerSet) call.list.Add(R3(0));
        call.list.Add(R1(A() & ~16));
        call.list.Add("");
        if (!newerSet) call.list.Add("");
        AddBasePointers(call);
        // Control and address bit 0 come last, when the base pointers are already in place.
        call.list.Add(R3(3));
        call.list.Add(R1(A() | 1));
      }
      // Set outside the condition, so the record shows control mode 3 even if the service item
      // kept the commands back.
      vers.lngControlMode = 3;
      vers.bolMemoryStopPending = vb::VB_TRUE;
      break;
    }
    case REQ_WRITE_CONTROL3:
      call.list.Add(R3(3));
      break;
    case REQ_SET_BASE_192:
      if (unit == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "no memory unit");
      // The product is formed in 64 bits and rounded down to whole units: 1000 * 2 pixels at 512
      // per unit give 3.
      call.list.Add(R2(BASE_SELECTOR_3, vb::CheckedLong(static_cast<int64_t>(*call.value2) * *call.value1 / unit)));
      break;
    case REQ_SET_ADDRESS_PAIR:
      // Sends the plain configuration and then the same word with bit 0 set.
      call.list.Add(R1(A()));
      call.list.Add(R1(A() | 1));
      break;
    case REQ_WRITE_CONTROL1:
    case REQ_WRITE_CONTROL1B:
      call.list.Add(R3(1));
      break;
    case REQ_CALC_FRAME_INDEX:
      CalcFrameIndex(call);
      break;
    case REQ_FRAME_ADDRESS:
      FrameAddress(call);
      break;
    case REQ_SET_BASE_64:
      call.list.Add(R2(BASE_SELECTOR_1, *call.value1));
      break;
    case REQ_READ_STATUS_Z4:
      call.list.Add(BuildMemoryCommand(MEMCMD_STATUS_Z4, 0, 0, ""));
      call.replyLength = kStatusReplyLength;
      break;
    case REQ_READ_STATUS_Z3:
      call.list.Add(BuildMemoryCommand(MEMCMD_STATUS_Z3, 0, 0, ""));
      call.replyLength = kStatusReplyLength;
      break;
    case REQ_READ_STATUS_Z2:
      call.list.Add(BuildMemoryCommand(MEMCMD_STATUS_Z2, 0, 0, ""));
      call.replyLength = kStatusReplyLength;
      break;
    case REQ_READ_STATUS_Z1:
      call.list.Add(BuildMemoryCommand(MEMCMD_STATUS_Z1, 0, 0, ""));
      call.replyLength = kStatusReplyLength;
      break;
    case REQ_INVALIDATE_INFO:
      // The marker fills the 16 characters of each text, so nothing of an earlier recording
      // remains readable.
      AddInfoTexts(call, kInvalidText, kInvalidText, kInvalidText);
      RunMemoryStep(call, "parameter text", [&] { FormatParameterText(call.set, 0); });
      break;
    case REQ_READ_RECORD_STATE:
      call.result = ReadRecordState(call);
      break;
    case REQ_WRITE_INFO_TEXTS:
      // Each text joins two stored status values of eight characters; the last has only one and is
      // filled up with the marker.
      AddInfoTexts(call, vers.strStatusZ1 + vers.strStatusZ6, vers.strStatusZ2 + vers.strStatusZ4,
                   vers.strBase128 + "invalid!");
      break;
    case REQ_READ_RECORD_ALL:
      // The reading must come first, as the texts written next are made from the status values it
      // stores.
      Nested(call, REQ_READ_RECORD_STATE, 0, *call.value2);
      Nested(call, REQ_WRITE_INFO_TEXTS);
      call.result = vers.lngIifNumLin;
      break;
    case REQ_SETUP_RING:
      SetupRing(call);
      break;
    case REQ_START_RECORD:
      FormatRecordTime(call);
      vers.lngControlMode = 0;
      AddRecordStartMode(call);
      // Clearing bit 0 and then setting it gives the camera a change of that bit, after register 7
      // has been prepared.
      call.list.Add(R1(A() & ~1));
      call.list.Add(R1(A() | 1));
      AddTimeText(call);
      break;
    case REQ_START_RECORD_AFTER_STOP:
      FormatRecordTime(call);
      // Sent while the list is still being built, so the control register is already zero when the
      // register 7 pair goes out. It also renews the trailer control.
      Nested(call, REQ_STOP_WRITE, 0, vers.lngTrailerCount);
      AddRecordStartMode(call);
      call.list.Add(R1(A() & ~3));
      AddTimeText(call);
      // Comes last, after the time text; the 64-bit sum adds the low bits to the stored address
      // control before both are merged with the configuration.
      call.list.Add(R1(A() | Bits(static_cast<int64_t>(vers.lngAddressControl) + 3)));
      break;
    case REQ_REARM_ADDRESS:
      // The reply updates no local value here; without a trailer the plain configuration word
      // follows, otherwise the word for re-arming.
      Nested(call, REQ_READ_STATUS_Z4);
      call.list.Add(vers.lngTrailerCount < 1 ? R1(A()) : RearmAddress());
      break;
    case REQ_REARM_BASE:
      Nested(call, REQ_READ_STATUS_Z4);
      call.list.Add(vers.lngTrailerCount < 1 ? R2(BASE_SELECTOR_2, 20) : RearmAddress());
      // A value2 of 1 ends with the plain address word; other values also merge in the stored
      // address control.
      call.list.Add(*call.value2 != 1 ? R1(A() | vers.lngAddressControl) : R1(A()));
      break;
    case REQ_READ_WORKING_SET_RAW:
      call.list.Add(":W");
      call.replyLength = RawWorkingSetLength();
      break;
    case REQ_SET_BASE_128:
      call.list.Add(R2(BASE_SELECTOR_2, vb::CheckedLong(static_cast<int64_t>(call.frameUnits) * *call.value1)));
      break;
    case REQ_READ_INFO_TEXT:
      // Text number 0 is answered from the stored text without asking the camera, and only if the
      // caller passed a text that is not empty.
      if (*call.value1 == 0) {
        if (!call.text->empty()) *call.text = cam.block.astrSetText.at(static_cast<size_t>(call.set));
        break;
      }
      call.list.Add(BuildMemoryCommand(MEMCMD_READ_INFO, 0, static_cast<int16_t>(*call.value1 & 15), ""));
      call.replyLength = kInfoTextLength;
      break;
    case REQ_READ_COLUMN_TABLE:
      call.list.Add(BuildTableReadCommand("c"));
      call.replyLength = vers.CameraType == CAMTYPE_KESTRA4 ? 2560 : 2048;
      break;
    case REQ_READ_EXCHANGE_PARAMS:
      call.list.Add(BuildTableReadCommand("f"));
      // Only a nominal length: Exchange takes whatever number of characters arrives for this
      // request.
      call.replyLength = 32;
      break;
    case REQ_READ_STATUS_Z6:
      call.list.Add(BuildMemoryCommand(MEMCMD_STATUS_Z6, 0, 0, ""));
      call.replyLength = kStatusReplyLength;
      break;
    case REQ_STOP_WRITE:
      // Only updates the stored control and count. The command that follows sends 0, not the
      // calculated value.
      Nested(call, REQ_CALC_CONTROL, 0, *call.value2);
      call.list.Add(R3(0));
      break;
    case REQ_CALC_CONTROL:
      CalcControl(call);
      break;
    case REQ_SET_BASE_64_FROM_POINTER:
      Nested(call, REQ_READ_STATUS_Z1);
      call.list.Add(R2(BASE_SELECTOR_1, 0));
      break;
    case REQ_SET_BASE_192_VALUE:
      if (*call.value2 != 0) {
        if (unit == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "no memory unit");
        // value2 counts pixels here and is rounded down to whole units; 0 selects the frame size F
        // instead.
        call.list.Add(R2(BASE_SELECTOR_3, *call.value2 / unit));
      } else {
        call.list.Add(R2(BASE_SELECTOR_3, call.frameUnits));
      }
      break;
    case REQ_CALC_SEQUENCE_LAYOUT:
      call.result = CalcSequenceLayout(call);
      break;
    case REQ_SET_ADDRESS_STORED:
      call.list.Add(R1(vers.lngLastAddress));
      break;
    case REQ_READ_MEMORY_WORD:
      // The address goes out before the query, and the eight characters awaited answer the second
      // command.
      call.list.Add(":md" + KGRAB::FormatHexPadded3(*call.value1, 8));
      call.list.Add(":md?");
      call.replyLength = kStatusReplyLength;
      break;
    case REQ_READ_SD_STATUS:
      call.list.Add(":GR07B8");
      call.replyLength = 2;
      break;
    case REQ_ABORT_SD_WRITING:
      call.list.Add(":GW0D28");
      break;
    default:
      break;
  }
}

int32_t ParseMemoryReply(MemoryCall& call, const std::string& reply, int32_t count) {
  const auto& cam = Cam();
  const auto& vers = cam.CamVers;
  // The memory size is asked for only by the two requests whose parsers need it.
  const int32_t memory = call.request == REQ_READ_STATUS_Z4 || call.request == REQ_READ_STATUS_Z2 ? Memory() : 0;
  switch (call.request) {
    case REQ_READ_STATUS_Z1:
      // A camera not yet given our address word on this connection cannot
      // agree with it, and a reconnection would not change its register: it
      // is asked for its state only (an address word without geometry still
      // gives 0).
      if (count < 8) return 0;
      if (cam.gbolAddressWordSent || vers.lngMemoryConfig <= 15) return ParseStatusZ1(reply, vers.lngMemoryConfig);
      return StatusZ1State(reply);
    case REQ_READ_STATUS_Z4:
      // value1 goes to the parser along with the sizes, so its meaning is settled there.
      return ParseStatusZ4(reply, call.frameUnits, call.startUnits, memory, *call.value1);
    case REQ_READ_STATUS_Z2:
      return ParseStatusZ2(reply, call.frameUnits, call.startUnits, memory);
    case REQ_READ_STATUS_Z6:
      return ParseStatusZ6(reply, call.frameUnits);
    // For other requests the right length alone makes the reply good; its content is left to the
    // caller.
    default:
      return 0;
  }
}

}  // namespace CamControl
