#pragma once

// The emulated camera: the camera's side of its serial command protocol.
// Bytes from the host go in through Receive (from the interface's UART, a
// pty or the in-process serial library); the parser cuts them into commands;
// each command is handled by the behaviour table of the camera's family
// (types 1-5 the register set, 6-7 the newer set, the memory set on all) and
// its reply is scheduled byte by byte on the camera's clock, for a transport
// to take when due. The camera keeps its settings (EmuCameraSettings) and
// its memory (EmuCameraMemory), injects the faults it is told to, and traces
// every command with its time, fields, reply and flags.
// One lock guards everything; every public operation takes it.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EmuCameraClock.h"
#include "EmuCameraMemory.h"
#include "EmuCameraModel.h"
#include "EmuCameraParser.h"

namespace nvi {

// A fault on the replies to one command (or to every command with a reply).
struct EmuReplyFault {
  enum Kind {
    SHORT,    // the reply is cut to `length` bytes
    REPLACE,  // `bytes` go out instead of the reply
    EXTRA,    // `bytes` follow the reply
  };
  Kind kind = SHORT;
  std::string command;  // grammar name ("z4", "v", ...); empty: every reply
  size_t length = 0;
  std::string bytes;
  int times = -1;  // replies it applies to; -1: all
};

struct EmuCameraFaults {
  bool silent = false;                // commands are taken and traced, nothing is answered
  std::vector<EmuReplyFault> replies;
  bool z1Ack = false;                 // ":z1" answers a ninth character, ACK (0x06)
  enum class Echo { OFF, VERBATIM, WRONG_BYTE };
  Echo echo = Echo::OFF;              // every command is sent back before its reply
  uint32_t meBusyPolls = 0;           // the next n ":me?" report the memory busy (bits 0x38)
  int resetAfterBytes = -1;           // the next reply stops after k bytes: the camera resets
  uint32_t firstByteDelayMs = 0;      // before the first byte of every reply
  int gapAfterByte = -1;              // after the first i bytes of every reply ...
  uint32_t gapMs = 0;                 // ... this pause
  bool z2High = false;                // ":z2" answers the memory size
  bool z4High = false;                // ":z4" answers the memory size
  bool frame0CounterChanges = false;  // frame 0's counter moves on with every read
  uint32_t triggerAtFrame = 0;        // every sequence triggers at its frame n (0: Trigger() only)
  int32_t libraryReadResult = 0;      // the serial library's reads return this (negative) code
  bool libraryZeroCount = false;      // the serial library's reads return 0 with a count of 0
};

enum : uint32_t {
  kTraceUnknown = 1u << 0,
  kTraceMalformed = 1u << 1,
  kTraceBadCheck = 1u << 2,     // ":Dcl00" check digits differ from the bytes
  kTraceGeometry = 1u << 3,     // ":R1" started a recording whose geometry is not the frame size of base 3
  kTraceWrongFamily = 1u << 4,  // a command of the other command set
  kTraceDeaf = 1u << 5,         // bytes that came while the camera was deaf
  kTraceLine = 1u << 6,         // bytes that came with the wrong line settings (pty)
};

struct EmuCameraTraceEntry {
  int64_t time = 0;  // ns on the camera's clock
  std::string command;  // grammar name; empty for unknown, malformed, deaf, line
  std::string text;     // the bytes as received
  std::vector<uint32_t> fields;
  std::string reply;  // the bytes scheduled in answer (faults applied)
  uint32_t flags = 0;
};

class EmuCamera {
 public:
  EmuCamera(EmuCameraRow row, std::shared_ptr<EmuCameraClock> clock);

  const EmuCameraRow& Row() const { return row_; }
  std::shared_ptr<EmuCameraClock> Clock() const { return clock_; }

  // ---- the serial line ----
  // Bytes from the host, arriving now.
  void Receive(const uint8_t* data, size_t size);
  void Receive(const std::string& text) { Receive(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }
  // Bytes that came with the wrong line settings: traced, dropped.
  void ReceiveGarbled(const uint8_t* data, size_t size);
  // The time the next reply byte is due; none when nothing is pending.
  std::optional<int64_t> NextDue() const;
  // Moves up to `max` reply bytes that are due by now into `out`.
  size_t TakeDue(std::string& out, size_t max = SIZE_MAX);
  // Every pending reply byte with its due time (the transport paces them).
  std::vector<std::pair<int64_t, uint8_t>> TakeScheduled();
  size_t Pending() const;

  // ---- the video output of the interface's data channel ----
  // The image sent next: a new live frame while the camera writes a ring of
  // one frame, else the frame at the read address.
  std::vector<uint8_t> VideoFrame(uint32_t size);
  // The memory at `address` as the video output would send it (tests).
  std::vector<uint8_t> Bytes(uint32_t address, uint32_t size);

  // ---- knobs ----
  void SetFaults(const EmuCameraFaults& faults);
  EmuCameraFaults Faults() const;
  // Applies one fault given as text, as the programs' --fault takes it;
  // false (and a message) for a text that is not one.
  bool ApplyFault(const std::string& text, std::string* error = nullptr);
  static std::string FaultHelp();
  void BeDeaf(uint32_t ms);
  // The external trigger, now.
  void Trigger();
  // A recording that was running before the host connected.
  void StartRecordingAtConnect();
  void SetInfoText(int index, const std::string& text);

  // ---- what happened ----
  std::vector<EmuCameraTraceEntry> Trace();
  void ClearTrace();
  EmuCameraSettings Settings() const;
  std::string InfoText(int index);
  int CloseCount() const;  // ":AY" received
  uint32_t StatusZ1();
  uint64_t FramesWritten();
  int CurrentSequence();
  bool IsRecording();
  uint32_t MemoryAddressWord() const;
  uint32_t BaseWord(int index) const;
  uint32_t ControlWord() const;

 private:
  enum Family { ALL, REGISTER_SET, NEWER_SET };
  using Handler = void (EmuCamera::*)(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  struct Behaviour {
    const char* name;
    Family family;
    Handler handle;
  };
  static const std::vector<Behaviour>& Behaviours();

  void Pump(int64_t now);
  void Handle(const EmuCameraCommand& cmd);
  void Schedule(std::string bytes, int64_t time);
  void ApplyReplyFaults(const std::string& name, std::string& reply);
  void ResetCamera(int64_t time);
  void Busy(int64_t time);
  std::vector<uint8_t> WorkingSet(size_t length) const;
  uint32_t MemoryWord(uint32_t address, int64_t now);

  // Handlers of the behaviour table.
  void Version(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void Extended(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void Nothing(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void Close(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void Temperature(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void ReadName(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void WriteName(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void Store(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void Query(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void Housekeeping(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void Register(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void Amplifier(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void ClockWord(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void WorkingSetReply(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void RawWorkingSet(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void Correction(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void MemoryRegister(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void Status(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void InfoWrite(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void InfoRead(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void MemoryWordCommand(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void NewerRegister(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void Geometry(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);
  void GRegister(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);

  const EmuCameraRow row_;
  std::shared_ptr<EmuCameraClock> clock_;

  mutable std::mutex mutex_;
  EmuCameraParser parser_;
  EmuCameraSettings settings_;
  EmuCameraSettings stored_;  // what a reset restores (":pc" keeps the current settings)
  EmuCameraMemory memory_;
  EmuCameraFaults faults_;
  std::deque<std::pair<int64_t, uint8_t>> pending_;
  int64_t lastDue_ = 0;
  int64_t deafUntil_ = 0;
  std::vector<EmuCameraTraceEntry> trace_;
  int closeCount_ = 0;
};

}  // namespace nvi
