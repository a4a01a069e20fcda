/*
 * Turns a recording's information field into the shared ring layout and answers questions from it:
 * the memory address of a frame, the frame count, the sequence of a frame and its reference time.
 * HandleImageInfo is the entry; its read mode fills gudtImageInfo and the take values, and the
 * other modes rely on what the last read, reset or InitSequenceLayout left there. Field values
 * that contradict the camera's parameters are counted, logged and replaced by the camera's. Where
 * the field cannot be used, the layout comes from the camera's status values.
 */
#include "layout/RecordingLayout.h"

#include <algorithm>

#include "AppState.h"
#include "CamState.h"
#include "TriggerState.h"
#include "bar/SequenceBar.h"
#include "ident/CameraHelpers.h"
#include "layout/LayoutDecoders.h"
#include "log/LogEntry.h"
#include "memory/StatusReplies.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "requests/SkipOnFault.h"
#include "state/ImageGeometry.h"
#include "timing/SensorClock.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace trigger {

namespace {

using CamControl::SkipQuietly;
using vb::VB_FALSE;
using vb::VB_TRUE;

// Negative, so that the caller of a read can tell it from a frame count.
constexpr int32_t ERR_GEOMETRY = -42;
constexpr int32_t LOG_CHECKS = 0x201;
constexpr int32_t LOG_ERRORS = 0xC00;
constexpr int32_t COUNTER_GEOMETRY = 7771;
constexpr int32_t COUNTER_ZERO_POINTER = 7772;
constexpr int32_t COUNTER_FRAME_COUNT = 777;
constexpr const char* CRLF = "\r\n";
constexpr uint32_t GEOMETRY_BITS = 0x03FFFF00u;  // bits 8 to 25 of the ":R1" word

// The field's ":R1" word holds no frame geometry: the memory holds no
// recording laid out by it (a camera that has not recorded since power-up).
bool CarriesNoLayout(const ImageInfo& info) { return (static_cast<uint32_t>(info.lngMemControl) & GEOMETRY_BITS) == 0; }

// Puts the bytes together with the lowest first: 10 27 00 (hex) gives 0x2710 = 10000. The range is
// not checked here; ReadLayout rejects fields that are too short before it comes to this.
uint32_t Little(std::span<const uint8_t> bytes, size_t offset, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }
// Takes off bit 31, which write pointers use as the wrap mark: 0x80001000 becomes 0x1000.
int32_t LowBits(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) & 0x7FFFFFFFu); }

// Twice the information field's address when there is one, else the frame
// area's start of the camera type.
int32_t BeginOfFrameMemory() {
  const auto& cam = Cam();
  int32_t begin = 0;
  SkipQuietly([&] {
    begin = cam.gMemInfoFieldUnits >= 1 ? vb::CheckedLong(2 * static_cast<int64_t>(cam.gMemInfoFieldUnits))
                                        : cam.gFullFrameUnits;
  });
  return begin;
}

void RefreshMemorySize(ImageInfo& info) {
  // If the size cannot be read, the last known one stays in the layout.
  SkipQuietly([&] { info.lngRecMemorySize = CamControl::GetMemorySizeUnits(VB_TRUE); });
}

int32_t ModeFactor() { return modSensorClock::GetModeFactor(VB_FALSE); }

void Log(const std::string& text, int32_t category, int32_t counter) {
  KGRAB::WriteLogEntry(text, category, counter, App().gstrLogFile, 0);
}

// The last sequence whose first frame is not above the frame; else 0.
int32_t SequenceOf(const ImageInfo& info, int32_t frame) {
  const int32_t count = std::min<int32_t>(info.lngRecSeqCount, MAX_SEQUENCES);
  // Searched from the end: with first frames 1, 101 and 201, frame 150 gives index 1. An empty
  // sequence shares its first frame with the next one, and the downward search then finds the
  // later, filled one.
  for (int32_t k = count - 1; k >= 0; --k) {
    if (info.audtSeq[static_cast<size_t>(k)].lngFirstFrame <= frame) return k;
  }
  return 0;
}

// The checks of one read: the error texts and counts of gudtIIFCheck, and
// the information field's dump on the first pointer text only.
class ReadChecks {
 public:
  // Keeps only a view of the field, so the bytes must outlive the object. One object serves one
  // read, which is what limits the dump to once.
  explicit ReadChecks(std::span<const uint8_t> field) : iif_(field) {}

  void Geometry(bool lines, const std::string& what, int32_t fromField, int32_t camera, int32_t control) {
    auto& check = Cam().gudtIIFCheck;
    const std::string text = CRLF + std::string(" error: wrong :R1 in IFF, value = ") + vb::Hex32(control) + what +
                             vb::Str(fromField) + "/" + vb::Trim(vb::CStr(camera)) + "; ";
    // Each disagreement is counted twice, in the camera's check record and in the trigger module's
    // own counter. The text, however, is replaced, so the record shows the latest one.
    ++check.lngErrorCount;
    ++Trig().glngWrongIifs;
    check.bolError = VB_TRUE;
    (lines ? check.lngNumLinErrors : check.lngLineLenErrors) += 1;
    (lines ? check.strNumLinError : check.strLineLenError) = text;
    Log(text, LOG_CHECKS, COUNTER_GEOMETRY);
  }
  void ZeroPointer(int32_t sequence) {
    // Sequences are counted from 1 in the texts and from 0 in the code.
    const std::string text = " error: lastwritepointer = 0 in IFF seq #" + vb::Str(sequence + 1) + CRLF +
                             FormatIIFValuesOnce(dumped_, iif_);
    Log(text, LOG_CHECKS, COUNTER_ZERO_POINTER);
    Pointer(CRLF + text + CRLF);
  }
  void TooManyFrames(int32_t frames, int32_t maximum, int32_t sequence) {
    const std::string text = " error: wrong pointer in IFF, resulting frame count =" + vb::Str(frames) + " (max." +
                             vb::Str(maximum) + ")" + " in seq #" + vb::Str(sequence + 1) + CRLF +
                             FormatIIFValuesOnce(dumped_, iif_);
    Log(text, -1, COUNTER_FRAME_COUNT);
    Pointer(text + CRLF);
  }

 private:
  static void Pointer(const std::string& text) {
    // Both kinds of pointer error end here and share one text, of which the last remains.
    auto& check = Cam().gudtIIFCheck;
    check.bolError = VB_TRUE;
    ++check.lngErrorCount;
    ++Trig().glngWrongIifs;
    ++check.lngPointerErrors;
    check.strPointerError = text;
  }
  std::span<const uint8_t> iif_;
  int16_t dumped_ = VB_FALSE;
};

// Steps 5 to 11: the geometry of the recording and the take values.
int32_t ReadGeometry(ImageInfo& info, std::span<const uint8_t> field, ReadChecks& checks) {
  // Works out the frame size, fills the take values and compares the field's geometry with the
  // camera's. Returns 0 or ERR_GEOMETRY; after an error the layout already holds the camera's
  // values and can be used further.
  auto& cam = Cam();
  auto& vers = cam.CamVers;
  int32_t error = 0;
  SkipQuietly([&] {
    info.lngRecFrameSize =
        CamControl::CalcMemoryValue(info.lngMemControl, info.lngRecLineLen, info.lngRecNumLin, vers.intTakeDoubleSize);
  });
  // -1 means that the field gives no position; it stays so for the other types and for versions
  // below 4.7.
  vers.lngTakeLeft = -1;
  vers.lngTakeTop = -1;
  if (vers.CameraType == CAMTYPE_KESTRA6 || vers.CameraType == CAMTYPE_KESTRA7) {
    vers.lngTakeFrameRate = Signed(Little(field, iif::TAKE_FRAME_RATE, 3));
    // A byte of 32 gives 32 / 16 + 2 = 4. The division is done in floating point, so a remainder
    // reaches CInt as a fraction.
    SkipQuietly([&] { vers.intTakeInfo16 = vb::CInt(field[iif::TAKE_INFO16] / 16.0 + 2); });
    if (vers.dblVersion2 >= 4.7) {
      vers.lngTakeLeft = Signed(Little(field, iif::TAKE_LEFT, 2));
      vers.lngTakeTop = Signed(Little(field, iif::TAKE_TOP, 2));
    }
  } else {
    vers.lngTakeFrameRate = 0;
    vers.intTakeInfo16 = 0;
  }
  if (vers.bolCheckTimeCode == VB_TRUE) {
    for (size_t i = 0; i < iif::TIME_CODE_BYTES; ++i) {
      // One byte that is not 0 is enough. If all seven are 0, the flag stays false as ReadLayout
      // set it.
      if (field[iif::TIME_CODE + i] != 0) {
        vers.bolIrigB = VB_TRUE;
        break;
      }
    }
  }
  const int32_t ppw = cam.gPixelsPerMemUnit;
  SkipQuietly([&] {
    // The field gives the line in memory units: 160 units of 4 pixels are 640 pixels. A width
    // outside the camera's range is set to 0 below.
    vers.lngTakeWidth = vb::CheckedLong(static_cast<int64_t>(info.lngRecLineLen) * ppw);
    if (!(vers.lngTakeWidth <= CamControl::AccessImageWidth(CamControl::GEOMETRY_STEPS, 0) &&
          vers.lngTakeWidth >= CamControl::AccessImageOffset(CamControl::GEOMETRY_STEPS, false, 0)))
      vers.lngTakeWidth = 0;
  });
  vers.lngTakeHeight = info.lngRecNumLin;
  if (!(vers.lngTakeHeight <= CamControl::AccessImageHeight(CamControl::GEOMETRY_STEPS, 0) &&
        vers.lngTakeHeight >= CamControl::AccessImageOffset(CamControl::GEOMETRY_STEPS, true, 0)))
    vers.lngTakeHeight = 0;
  // A field without a layout disagrees with no parameter: it is not held
  // against the camera's (step 12 takes it as having no usable layout).
  if (CarriesNoLayout(info)) {
    vers.lngIifLineLen = info.lngRecLineLen;
    vers.lngIifNumLin = info.lngRecNumLin;
    return error;
  }
  const int64_t fieldLineLen = static_cast<int64_t>(info.lngRecLineLen) * ppw;
  // The camera's parameter wins. With 4 pixels per unit, a field length of 150 units means 600
  // pixels; against a parameter of 640 it is replaced by 160 units, and the frame size is computed
  // anew from that.
  if (cam.glngLineLen != fieldLineLen) {
    error = ERR_GEOMETRY;
    checks.Geometry(false, " linelen in IIF/Cameraparameter: ", static_cast<int32_t>(fieldLineLen), cam.glngLineLen,
                    info.lngMemControl);
    SkipQuietly([&] { info.lngRecLineLen = vb::CLng(vb::Divide(cam.glngLineLen, ppw)); });
    SkipQuietly([&] { info.lngRecFrameSize = vb::CheckedLong(int64_t{info.lngRecLineLen} * info.lngRecNumLin); });
  }
  if (cam.glngNumLin != info.lngRecNumLin) {
    error = ERR_GEOMETRY;
    checks.Geometry(true, " numlin in IIF/Cameraparameter: ", info.lngRecNumLin, cam.glngNumLin, info.lngMemControl);
    info.lngRecNumLin = cam.glngNumLin;
    // Uses the line length as corrected above, so the size is right also when both dimensions
    // disagreed.
    SkipQuietly([&] { info.lngRecFrameSize = vb::CheckedLong(int64_t{info.lngRecLineLen} * info.lngRecNumLin); });
  }
  // Taken after the corrections: these hold the geometry in use, not the raw numbers of the field.
  vers.lngIifLineLen = info.lngRecLineLen;
  vers.lngIifNumLin = info.lngRecNumLin;
  return error;
}

// Step 12: a recording without a usable layout.
void EmptyLayout(ImageInfo& info, int32_t begin) {
  // ReadLayout later replaces this 0 by lngEndFrameNumber; the single sequence keeps 0 frames.
  info.lngRecFrameCount = 0;
  info.lngRecSeqCount = 1;
  info.lngRecFrameSize = Cam().CamVers.lngFrameUnits;
  info.lngRecNumLin = info.lngRecLineLen = 0;
  info.lngRecFramesInSeqMax = 0;
  RefreshMemorySize(info);
  SequenceLayout& seq = info.audtSeq[0];
  seq.lngStart = begin;
  seq.lngEnd = seq.lngStart;
  seq.lngWritePos = 0;
  seq.lngFrames = 0;
  seq.lngFirstFrame = 1;
  seq.lngTriggerFrame = 1;
  seq.bolWrapped = seq.bolTrailerMode = VB_FALSE;
  seq.bolRefTimePending = VB_TRUE;
  seq.dblRefTime = 0;
}

// Step 13.3: a recording without frames after the trigger is one ring.
void OneSequence(ImageInfo& info, int32_t begin) {
  info.lngRecSeqCount = 1;
  // Only a first value: the last line of the function sets the count from the write position.
  info.lngRecFrameCount = Cam().CamVers.lngCapacityFrames;
  SequenceLayout& seq = info.audtSeq[0];
  seq.lngStart = begin;
  seq.bolRefTimePending = VB_TRUE;
  seq.dblRefTime = 0;
  seq.bolTrailerMode = seq.bolWrapped = VB_FALSE;
  seq.lngFirstFrame = 1;
  seq.lngTriggerFrame = 1;
  seq.lngEnd = LowBits(info.alngWritePointer[0]);
  // A pointer standing at the ring's start is taken as a full ring. Otherwise the whole frames up
  // to it count: start 1000, end 9000 and a frame size of 800 give 10.
  if (seq.lngEnd == seq.lngStart)
    seq.lngWritePos = info.lngRecFramesInSeqMax;
  else
    SkipQuietly([&] { seq.lngWritePos = vb::IntDiv(double(seq.lngEnd) - seq.lngStart, info.lngRecFrameSize); });
  seq.lngFrames = info.lngRecFrameCount = seq.lngWritePos;
}

// Step 13.4: the rings of several sequences. True when their ends do not
// rise from one kept sequence to the next.
bool SeveralSequences(ImageInfo& info, int32_t begin, ReadChecks& checks) {
  // Goes through the rings in order, because each one's first frame number builds on the frame
  // count of the ring before.
  info.lngRecSeqCount = DecodeSequenceCount(info.lngMemControl);
  info.lngRecFrameCount = 0;
  const int32_t factor = ModeFactor();
  bool outOfOrder = false, kept = false;
  int32_t lastKeptEnd = 0;
  for (int32_t k = 0; k < info.lngRecSeqCount && k < MAX_SEQUENCES; ++k) {
    SequenceLayout& seq = info.audtSeq[static_cast<size_t>(k)];
    const int32_t pointer = info.alngWritePointer[static_cast<size_t>(k)];
    SkipQuietly([&] {
      // The factor applies to the distance from the start of frame memory, not to the address:
      // begin 1000, pointer 5000 and factor 2 give 4000 * 2 + 1000 = 9000.
      seq.lngEnd = vb::CheckedLong((static_cast<int64_t>(LowBits(pointer)) - begin) * factor + begin);
    });
    // Read from the raw pointer, since the end address above has already lost the bit.
    seq.bolWrapped = vb::ToVbBool((static_cast<uint32_t>(pointer) & iif::WRAPPED_BIT) != 0);
    if (pointer == 0) checks.ZeroPointer(k);
    seq.bolRefTimePending = VB_TRUE;
    SkipQuietly([&] {
      // The memory is divided evenly: 64000 units in 4 sequences with begin 1000 put sequence
      // index 2 at 16000 * 2 + 1000 = 33000.
      seq.lngStart = vb::CheckedLong(static_cast<int64_t>(vb::IntDiv(info.lngRecMemorySize, info.lngRecSeqCount)) * k +
                                     begin);
    });
    SkipQuietly([&] {
      seq.lngWritePos = vb::CLng(vb::Divide(double(seq.lngEnd) - seq.lngStart, info.lngRecFrameSize));
    });
    // A wrapped ring holds its maximum. One that has not wrapped holds the frames up to its write
    // position, and a larger number than fits is reported and cut to the maximum.
    seq.lngFrames = info.lngRecFramesInSeqMax;
    if (seq.bolWrapped != VB_TRUE) {
      seq.lngFrames = seq.lngWritePos;
      if (seq.lngFrames > info.lngRecFramesInSeqMax) {
        checks.TooManyFrames(seq.lngFrames, info.lngRecFramesInSeqMax, k);
        seq.lngFrames = info.lngRecFramesInSeqMax;
      }
    }
    if (k == 0) {
      seq.lngFirstFrame = 1;
    } else {
      const SequenceLayout& before = info.audtSeq[static_cast<size_t>(k - 1)];
      // Frame numbers run on without gaps across the sequences. An unusable ring before this one
      // has had its frames set to 0 by now and takes up no numbers.
      SkipQuietly([&] { seq.lngFirstFrame = vb::CheckedLong(int64_t{before.lngFirstFrame} + before.lngFrames); });
    }
    if (!(seq.lngEnd > 0 && seq.lngWritePos >= 0 && seq.lngFrames > 0)) {
      // The first frame number is left standing, so the next sequence starts at the same number.
      seq.lngEnd = seq.lngWritePos = seq.lngFrames = 0;
    } else {
      // A sequence that holds nothing takes no part in the order of the rings.
      if (kept && seq.lngEnd < lastKeptEnd) outOfOrder = true;
      kept = true;
      lastKeptEnd = seq.lngEnd;
    }
    SkipQuietly([&] { info.lngRecFrameCount = vb::CheckedLong(int64_t{info.lngRecFrameCount} + seq.lngFrames); });
    // The trigger frame itself is neither before nor after: 100 frames with 30 after the trigger
    // leave 69 before it. With a first frame of 101 the trigger frame is then 170.
    seq.lngFramesBeforeTrigger = seq.lngFrames - info.lngRecFramesAfterTrigger - 1;
    if (seq.lngFramesBeforeTrigger < 1) seq.lngFramesBeforeTrigger = 0;
    SkipQuietly([&] {
      seq.lngTriggerFrame = vb::CheckedLong(int64_t{seq.lngFirstFrame} + seq.lngFramesBeforeTrigger);
    });
  }
  return outOfOrder;
}

int32_t ReadLayout(std::span<const uint8_t> field, int32_t begin) {
  auto& info = Trig().gudtImageInfo;
  auto& cam = Cam();
  auto& vers = cam.CamVers;
  int32_t error = 0;
  vers.bolIrigB = VB_FALSE;
  // Without the last-frame flag the field is not looked at, and the layout comes from the camera's
  // status values.
  if (vers.bolLastFrameFlag != VB_TRUE) {
    InitSequenceLayout(begin);
  } else {
    bool outOfOrder = false;
    // A field that is too short is logged and the old layout stays. An empty span without data is
    // skipped without a log entry, with the same effect.
    if (field.data() != nullptr && field.size() < iif::BYTES) {
      Log("HandleImageInfo: information field of " + std::to_string(field.size()) + " bytes, " +
              std::to_string(iif::BYTES) + " needed; the layout is kept",
          LOG_ERRORS, 0);
    } else if (field.data() != nullptr) {
      ReadChecks checks(field);
      // Sixteen pointers of 4 bytes from offset 32 end at 95, just before the control word at 96.
      for (int k = 0; k < MAX_SEQUENCES; ++k)
        info.alngWritePointer[static_cast<size_t>(k)] = Signed(Little(field, iif::WRITE_POINTERS + 4 * k, 4));
      info.lngMemControl = Signed(Little(field, iif::MEM_CONTROL, 4));
      info.lngRingSize = Signed(Little(field, iif::RING_SIZE, 4));
      info.lngPostTriggerValue = Signed(Little(field, iif::POST_TRIGGER, 4));
      // The three words must be in the layout before this call, as it decodes the control word.
      error = ReadGeometry(info, field, checks);
      if (info.lngRecFrameSize <= 1 || CarriesNoLayout(info)) {
        EmptyLayout(info, begin);
      } else {
        info.lngRecFramesAfterTrigger = DecodeFramesAfterTrigger(info.lngPostTriggerValue, info.lngRecFrameSize);
        SkipQuietly([&] {
          // Ring size without bit 31, times the mode factor, divided by the frame size; the
          // remainder is no frame.
          info.lngRecFramesInSeqMax =
              vb::IntDiv(static_cast<double>(LowBits(info.lngRingSize)) * ModeFactor(), info.lngRecFrameSize);
        });
        if (info.lngRecFramesInSeqMax <= 1) info.lngRecFramesInSeqMax = vers.lngEndFrameNumber;
        if (info.lngRecFramesAfterTrigger == 0)
          OneSequence(info, begin);
        else
          outOfOrder = SeveralSequences(info, begin, checks);
      }
    }
    // Ends that fall from one filled ring to the next discredit the whole set, so it is replaced,
    // while a geometry error found before is still returned.
    if (outOfOrder) InitSequenceLayout(begin);
    if (info.lngRecFrameCount < 1) info.lngRecFrameCount = vers.lngEndFrameNumber;
  }
  int32_t count = info.lngRecSeqCount, state = 3;
  HandleSequenceBar(SEQUENCE_BAR_RESET, count, state);
  vers.lngRefFrame = info.audtSeq[0].lngTriggerFrame;
  // The camera's own numbers are overwritten only by positive values, so an unusable layout does
  // not wipe them out.
  if (info.lngRecFrameSize > 0 && info.lngRecFrameSize != vers.lngStatusFrameUnits)
    vers.lngStatusFrameUnits = info.lngRecFrameSize;
  if (info.lngRecFrameCount > 0 && info.lngRecFrameCount != vers.lngRecFrameCount)
    vers.lngRecFrameCount = info.lngRecFrameCount;
  if (cam.gudtIIFCheck.bolError == VB_TRUE) ++cam.gudtIIFCheck.lngReadsWithErrors;
  return error == 0 ? info.lngRecFrameCount : error;
}

void LogAddress(const std::string& head, const std::string& values) {
  if ((App().gLogFlags & LOG_CHECKS) != 0) Log(head + values, -1, 0);
}

int32_t FrameAddress(ImageInfo& info, int32_t frame, int32_t& sequence, int32_t begin) {
  // Frame 1 is the first frame of a recording: a number below it stays in
  // the first sequence instead of addressing the memory before it.
  const int32_t f = std::max(frame, 1);
  int32_t address = 0;
  // Three cases: a frame the layout counts is found through its sequence; a later one is placed by
  // the ring length alone; without a ring length the frames are taken to lie one after the other.
  if (info.lngRecFrameCount >= f) {
    const int32_t k = SequenceOf(info, f);
    const SequenceLayout& seq = info.audtSeq[static_cast<size_t>(k)];
    int32_t r = f - seq.lngFirstFrame;
    if (seq.bolWrapped == VB_TRUE) {
      // The oldest frame lies at the write position; the slot is kept inside
      // the ring also for a write position beyond it.
      SkipQuietly([&] {
        // With 10 frames and write position 3, the oldest frame (r = 0) lies in slot 3, and r = 8
        // gives 11 mod 10 = slot 1.
        r = vb::Mod(double(seq.lngWritePos) + r, seq.lngFrames);
        if (r < 0) r += seq.lngFrames;
      });
    }
    SkipQuietly([&] { address = vb::CheckedLong(int64_t{seq.lngStart} + int64_t{r} * info.lngRecFrameSize); });
    sequence = k;
  } else if (info.lngRecFramesInSeqMax > 0) {
    // Frame 250 with 100 frames in a ring gives ring 2 and slot 49 within it.
    int32_t ring = (f - 1) / info.lngRecFramesInSeqMax;
    SkipQuietly([&] {
      address = vb::CheckedLong(static_cast<int64_t>(vb::IntDiv(info.lngRecMemorySize, info.lngRecSeqCount)) * ring +
                                begin + int64_t{(f - 1) % info.lngRecFramesInSeqMax} * info.lngRecFrameSize);
    });
    sequence = ring;
    LogAddress("lngRingNumber / lngFramNr / .lngRecFramesInSeqMax / .lngRecFrameSize / lngBeginFrameMemory / "
               "lngPhysAdr: ",
               vb::Str(ring) + " / " + vb::Str(f) + " / " + vb::Str(info.lngRecFramesInSeqMax) + " / " +
                   vb::Hex32(info.lngRecFrameSize) + " / " + vb::Hex32(begin) + " / " + vb::Hex32(address));
  } else {
    SkipQuietly([&] { address = vb::CheckedLong(int64_t{f - 1} * info.lngRecFrameSize + begin); });
    sequence = 0;
    LogAddress("lngFramNr / .lngRecFramesInSeqMax / .lngRecFrameSize / lngBeginFrameMemory / lngPhysAdr: ",
               vb::Str(f) + " / " + vb::Str(info.lngRecFramesInSeqMax) + " / " + vb::Hex32(info.lngRecFrameSize) +
                   " / " + vb::Hex32(begin) + " / " + vb::Hex32(address));
  }
  return address;
}

}  // namespace

int32_t HandleImageInfo(int16_t intMode, int32_t& lngFrame, int32_t& lngSequence, int32_t& lngValue,
                        std::span<const uint8_t> field) {
  auto& info = Trig().gudtImageInfo;
  // The start of frame memory and the memory size are fetched anew in every mode, before the
  // layout is used.
  const int32_t begin = BeginOfFrameMemory();
  RefreshMemorySize(info);
  switch (intMode) {
    case IMAGE_INFO_READ:
      return ReadLayout(field, begin);
    case IMAGE_INFO_ADDRESS:
      return FrameAddress(info, lngFrame, lngSequence, begin);
    case IMAGE_INFO_COUNT:
      return Cam().CamVers.bolLastFrameFlag == VB_TRUE ? info.lngRecFrameCount : Cam().CamVers.lngCapacityFrames;
    case IMAGE_INFO_RESET: {
      // The layout holds at most 16 sequences.
      const int32_t count = std::clamp<int32_t>(lngSequence, 1, MAX_SEQUENCES);
      info.lngRecFrameCount = 0;
      info.lngRecSeqCount = count;
      info.lngRecFramesInSeqMax = Cam().CamVers.lngFramesPerSequence;
      for (int32_t k = 0; k < count; ++k) {
        SequenceLayout& seq = info.audtSeq[static_cast<size_t>(k)];
        seq.lngFrames = 0;
        seq.bolRefTimePending = VB_FALSE;
        seq.dblRefTime = 0;
      }
      // A value of 0 or less keeps the present frame size.
      if (lngValue > 0) info.lngRecFrameSize = lngValue;
      return 0;
    }
    case IMAGE_INFO_SEQUENCE:
      lngSequence = SequenceOf(info, lngFrame);
      return 0;
    default:
      return 0;
  }
}

void InitSequenceLayout(int32_t lngBegin) {
  auto& info = Trig().gudtImageInfo;
  const auto& vers = Cam().CamVers;
  // Builds one ring over the camera's whole capacity from the status values, without touching an
  // information field. The frame count is set before the end address, which is computed from it:
  // begin 1000, 20 frames of 800 give 17000.
  info.lngRecFrameCount = info.lngRecFramesInSeqMax = vers.lngCapacityFrames;
  info.lngRecSeqCount = 1;
  info.lngRecFrameSize = vers.lngStatusFrameUnits;
  info.lngRecLineLen = info.lngRecNumLin = 0;
  info.lngRecFramesAfterTrigger = vers.lngTrailerCount;
  RefreshMemorySize(info);
  SequenceLayout& seq = info.audtSeq[0];
  seq.lngStart = lngBegin;
  SkipQuietly([&] {
    seq.lngEnd = vb::CheckedLong(int64_t{lngBegin} + int64_t{info.lngRecFrameSize} * info.lngRecFrameCount);
  });
  seq.lngFrames = seq.lngWritePos = info.lngRecFrameCount;
  seq.lngFirstFrame = 1;
  seq.lngTriggerFrame = vers.lngRefFrame;
  seq.bolWrapped = vers.bolWrapAround;
  seq.bolTrailerMode = vers.bolTriggered;
  seq.bolRefTimePending = VB_TRUE;
  seq.dblRefTime = 0;
}

int32_t AccessSequenceRefTime(int16_t intMode, int32_t& lngFrame, int32_t& lngSequence, int32_t& lngTriggerFrame,
                              double& dblRefTime) {
  auto& info = Trig().gudtImageInfo;
  // Mode 0 reads, mode 1 stores. Reading finds the sequence from the frame and overwrites
  // lngSequence; storing relies on the number passed in.
  if (intMode == 0) {
    int32_t unused = 0;
    HandleImageInfo(IMAGE_INFO_SEQUENCE, lngFrame, lngSequence, unused);
    const SequenceLayout& seq = info.audtSeq[static_cast<size_t>(lngSequence)];
    lngTriggerFrame = seq.lngTriggerFrame;
    // VB_TRUE tells the caller that this sequence has no reference time yet, and the time handed
    // back is 0.
    if (seq.bolRefTimePending != 0) {
      dblRefTime = 0;
      return VB_TRUE;
    }
    dblRefTime = seq.dblRefTime;
    return VB_FALSE;
  }
  // The index comes from the caller here and is checked against the array; in mode 0 SequenceOf
  // keeps it inside.
  if (intMode == 1 && lngSequence >= 0 && lngSequence < MAX_SEQUENCES) {
    SequenceLayout& seq = info.audtSeq[static_cast<size_t>(lngSequence)];
    seq.dblRefTime = dblRefTime;
    seq.bolRefTimePending = VB_FALSE;
  }
  return VB_FALSE;
}

int32_t GetSequenceCount() { return Trig().gudtImageInfo.lngRecSeqCount; }

std::string FormatIIFValuesOnce(int16_t& bolDone, std::span<const uint8_t> field) {
  // The caller owns the flag: the first call returns the dump and sets it, later ones with the
  // same flag return an empty text.
  if (bolDone != VB_FALSE) return {};
  bolDone = VB_TRUE;
  return " IIF-values = " + Frames().IIFToHexText(reinterpret_cast<intptr_t>(field.data()), 1);
}

}  // namespace trigger
