/*
 * Turns the camera's hexadecimal status replies into frame numbers, flags and sizes, and builds
 * the sequence code of the address control word. ParseHexReply is the common entry and throws on
 * unreadable text; the pointer parsers let that through, while ParseStatusZ6 answers 0. Pointers
 * are in memory units and become frames by subtracting the start and dividing by the frame size,
 * which CalcMemoryValue derives from a status word.
 */
#include "memory/StatusReplies.h"

#include "AppState.h"
#include "CamState.h"
#include "defaults/MemoryAddress.h"
#include "ident/CameraHelpers.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "timing/SensorClock.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr int32_t kCameraLogMask = LOG_CAMERA | LOG_DEBUG;  // 0x201
constexpr uint32_t kAddressCode = 0x03FFFF00u;             // bits 8 to 25

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void LogWrongPointer(int32_t value, const std::string& reply) {
  if ((App().gLogFlags & kCameraLogMask) != 0)
    KGRAB::WriteLogEntry("error: wrong pointer detected, value = " + vb::Hex32(value) + ", " + reply, LOG_CAMERA, 888,
                         App().gstrLogFile, 0);
}

int32_t FrameAfter(int32_t value, int32_t frameUnits, int32_t startUnits) {
  if (frameUnits == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "no frame size");
  return (value - startUnits) / frameUnits;
}

}  // namespace

// Leading zeros are not counted, so a long reply passes as long as at most eight significant
// digits remain. A word with its top bit set comes back negative: FFFFFFFF gives -1.
int32_t ParseHexReply(const std::string& reply) {
  if (reply.empty()) throw vb::VbError(vb::VB_ERR_TYPE_MISMATCH, "empty reply");
  uint32_t value = 0;
  size_t digits = 0;
  for (char c : reply) {
    const int digit = HexDigit(c);
    if (digit < 0) throw vb::VbError(vb::VB_ERR_TYPE_MISMATCH, "not hexadecimal: " + reply);
    if (value == 0 && digit == 0) continue;  // leading zeros
    if (++digits > 8) throw vb::VbError(vb::VB_ERR_OVERFLOW, "more than 8 digits: " + reply);
    value = value * 16u + static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

int32_t StatusZ1State(const std::string& reply) {
  // Called only for its exceptions: afterwards the reply is known to be non-empty and its last
  // character a hexadecimal digit.
  ParseHexReply(reply);
  // The two lowest bits decide: a last digit of D (binary 1101) gives 1, B (1011) gives 2, and 8
  // gives 0.
  switch (HexDigit(reply.back()) & 3) {
    case 1:
      return 1;
    case 3:
      return 2;
    default:
      return 0;
  }
}

int32_t ParseStatusZ1(const std::string& reply, int32_t addressWord) {
  const int32_t value = ParseHexReply(reply);
  // Only bits 8 to 25 have to agree; differences in the state, wrap and trigger bits do not make
  // the word wrong.
  if ((static_cast<uint32_t>(value) & kAddressCode) == (static_cast<uint32_t>(addressWord) & kAddressCode))
    return StatusZ1State(reply);
  if (addressWord <= 15) return 0;
  if ((App().gLogFlags & kCameraLogMask) != 0)
    KGRAB::WriteLogEntry("error: wrong :R1 detected, value = " + vb::Hex32(value), LOG_CAMERA, 887, App().gstrLogFile,
                         0);
  return -1;
}

int16_t StatusWrapFlag(const std::string& reply) {
  // In an eight-digit reply the second character carries bits 24 to 27, so 4 tests bit 26 here and
  // 8 tests bit 27 in StatusTriggerFlag. Both rely on the reply keeping its leading zeros.
  const int digit = reply.size() >= 2 ? HexDigit(reply[1]) : -1;
  if (digit < 0) throw vb::VbError(vb::VB_ERR_TYPE_MISMATCH, "no status digit: " + reply);
  return (digit & 4) != 0 ? -1 : 0;
}

int16_t StatusTriggerFlag(const std::string& reply) {
  const int digit = reply.size() >= 2 ? HexDigit(reply[1]) : -1;
  if (digit < 0) throw vb::VbError(vb::VB_ERR_TYPE_MISMATCH, "no status digit: " + reply);
  return (digit & 8) != 0 ? -1 : 0;
}

int32_t ParseStatusZ2(const std::string& reply, int32_t frameUnits, int32_t startUnits, int32_t memoryUnits) {
  const int32_t value = ParseHexReply(reply);
  if (value >= memoryUnits) {
    LogWrongPointer(value, reply);
    return -1;
  }
  if (value < startUnits) return 0;
  // Frames count from 1: with a start of 100 and 50 units per frame, pointer 100 is frame 1 and
  // pointer 200 is frame 3.
  return FrameAfter(value, frameUnits, startUnits) + 1;
}

int32_t ParseStatusZ4(const std::string& reply, int32_t frameUnits, int32_t startUnits, int32_t memoryUnits,
                      int32_t& frameInSequence) {
  auto& vers = Cam().CamVers;
  int32_t sequences = Trigger().GetSequenceCount();
  if (sequences < 1) sequences = 1;
  int64_t value = ParseHexReply(reply);
  if (value >= memoryUnits) {
    LogWrongPointer(static_cast<int32_t>(value), reply);
    return -1;
  }
  if (value < startUnits) return 0;
  // A quarter frame of tolerance lets a pointer just short of a boundary count as the next frame:
  // at 100 units per frame and start 0, 380 gives 4 but 370 gives 3.
  value += frameUnits / 4;
  const int32_t memory = GetMemorySizeUnits(vb::VB_TRUE);
  // If the tolerance pushes the pointer past the end of memory, it goes back to the start.
  if (value > static_cast<int64_t>(memory) - 1) value = startUnits;
  if (vers.lngFramesPerSequence < 1) vers.lngFramesPerSequence = vers.lngEndFrameNumber;
  const int64_t size = memory / sequences;
  if (size == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "no sequence size");
  // With 8000 units in 4 sequences, 20 frames each, 100 units per frame and start 0, a reply worth
  // 4480 becomes 4505: sequence 2, offset 505, frame 5, result 45.
  const int64_t sequence = value / size;
  const int64_t offset = value - size * sequence;
  frameInSequence = FrameAfter(static_cast<int32_t>(offset), frameUnits, startUnits);
  return vb::CheckedLong(static_cast<int64_t>(vers.lngFramesPerSequence) * sequence + frameInSequence);
}

int32_t ParseStatusZ6(const std::string& reply, int32_t frameUnits) {
  int64_t shifted = 0;  // the word shifted right by 3, without a sign
  try {
    // Seven digits are the word shifted right by 4; doubling and adding the top bit of the eighth
    // makes it a shift by 3. For 00000128 that is 18 * 2 + 1 = 37.
    shifted = static_cast<uint32_t>(ParseHexReply(reply.substr(0, 7))) * 2LL;
    if (reply.size() >= 8 && reply[7] >= '8') shifted += 1;
  } catch (const vb::VbError&) {
  }
  int32_t count = 0;
  try {
    switch (Cam().gMemoryAddressMode) {
      case 0:
        if (frameUnits == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "no frame size");
        count = static_cast<int32_t>(shifted / frameUnits);
        break;
      case 2:
        count = static_cast<int32_t>(shifted);
        break;
      default:
        count = ParseHexReply(reply.substr(0, 8)) / 4;
        break;
    }
  } catch (const vb::VbError&) {
  }
  return count;
}

int32_t CalcMemoryValue(int32_t word, int32_t& lineUnits, int32_t& lines, int16_t& wrap) {
  const uint32_t w = static_cast<uint32_t>(word);
  const int32_t factor = modSensorClock::GetModeFactor(vb::VB_TRUE);
  wrap = 0;
  if (UsesNewStatusLayout()) {
    // Both fields hold one less than their value. In the older layout below, 00FF4F00 gives 80
    // line units and 256 lines, 20480 units at factor 1.
    lineUnits = static_cast<int32_t>((w >> 8) & 0x7F) + 1;
    lines = (static_cast<int32_t>((w >> 15) & 0x7FF) + 1) * factor;
    if ((w & (1u << 26)) != 0) wrap = 1;
  } else {
    lineUnits = static_cast<int32_t>((w >> 8) & 0xFF) + 1;
    lines = (static_cast<int32_t>((w >> 16) & 0x3FF) + 1) * factor;
  }
  return lineUnits * lines;
}

// From 8 for two sequences the top digit rises by one with each doubling; other counts, 1 among
// them, give 0.
int32_t SequenceCountCode(int16_t count) {
  switch (count) {
    case 2:
      return static_cast<int32_t>(0x80000000u);
    case 4:
      return static_cast<int32_t>(0x90000000u);
    case 8:
      return static_cast<int32_t>(0xA0000000u);
    case 16:
      return static_cast<int32_t>(0xB0000000u);
    case 32:
      return static_cast<int32_t>(0xC0000000u);
    default:
      return 0;
  }
}

int32_t SetSequenceFlags(int16_t count) {
  auto& vers = Cam().CamVers;
  const int32_t code = SequenceCountCode(count);
  // Replaces the top four bits and keeps the lower 28: 90001200 with 8 sequences becomes A0001200.
  vers.lngAddressControl =
      static_cast<int32_t>((static_cast<uint32_t>(vers.lngAddressControl) & 0x0FFFFFFFu) | static_cast<uint32_t>(code));
  return code;
}

}  // namespace CamControl
