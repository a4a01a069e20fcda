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
//
// What the host's command tables leave to the camera, and how this one
// answers:
// - ":z1" answers 8 hex digits; the ACK (0x06) some identification code
//   waits for as a ninth character is a fault (z1Ack). ":AN" and ":AY" get no
//   reply; ":AY" is counted.
// - ":i0" takes a text of any length: it ends before a ":" followed by a
//   letter or "?", after 20 ms without a byte, or at 32 characters;
//   ":i1"-":i3" take 16 characters. ":I0"-":I3" answer 16 characters (cut or
//   blank-filled). All four are blanks at power-up and survive resets.
// - ":S": a word with bit 21 set is the pixel clock (profile clock 1), without
//   it the sensor clock (clock 2), both kept as sent; ":P"/":F" keep kHz and
//   the profile carries them as packed BCD.
// - ":w" (8.118 layout) shows the memory registers as written, selector bits
//   included (":R24" as 0x40xxxxxx; power-up: the selector bits alone);
//   bytes past offset 79 are 0. ":W" is the hex text of the 128-byte profile
//   (types 1-5) or of the sixteen ":m" words (6, 7), filled with "0" or cut
//   to its length.
// - ":R3" bits 30-31 select the control word (0), ":R34" (1), ":R38" (2) and
//   ":R3C" (3). The control word's low bits do not gate writing; its trailer
//   part (count x frame x 8, count x 4 or count x 8 by the model) is taken
//   when a recording starts.
// - Writing starts at a rising bit 0 of ":R1" and stops at a falling one. A
//   ring of one frame (ring size = frame size) is live: it never triggers,
//   leaves the last recording in memory, and the video output sends a new
//   live frame per image while it runs. Otherwise the recording has
//   1/2/4/8/16/32 sequences by ":R1" bits 28-31 (0x8-0xC, else 1), ring k at
//   write base + k x (memory / sequences), frames at the model's rate (types
//   1-3 the row's, 4-5 oscillator / (":R38" + 1), 6-7 ":q"), frame k of a
//   sequence complete k frame times after its start.
// - The trigger comes from the trigger-at-frame fault (each sequence) or
//   Trigger() (the next frame to complete is the trigger frame); the trailer
//   follows, then the next sequence; without a trigger a ring runs until
//   stopped. A live ring written one frame at a time (control word's low part
//   1, the host's not-fast live) writes one frame each time the control word
//   is set. ":z1": state 1 before the trigger, 3 in the trailer, 0 when not
//   writing; bits 8-25 echo the last ":R1"; bit 26 when the current sequence
//   wrote more frames than its ring holds, bit 27 when it triggered. ":z2"
//   the write base, ":z4" the pointer after the last frame written (the ring
//   start again when the ring is full), ":z6" the frames recorded after the
//   trigger in the trailer coding, ":z3" the read address.
// - A frame: the 108-byte information field (marker 0xFF00FF00, counter from
//   1 over the whole recording, flag byte bit 2 on the trigger frame, time
//   stamp = camera time / timer basis since power-up, types 1-5 the second
//   marker at 16, types 6-7 0x20, the frame rate and ":d" left/top at 16-23),
//   then byte o = (o mod W + 3 (o div W) + 29 counter) mod 256, W the line
//   length of the recording's ":R1" geometry (decoded in the model's layout).
//   Frame 0 (at the model's information-field address): counter 0, the
//   recording's start time, the sequences' pointers with bit 31 when wrapped
//   (0 for a sequence never begun), the ":R1" word, ring size and trailer
//   word at 32/96/100/104. Memory never written reads as zeros. ":md" words
//   0 and 1 are the low and high time-stamp count now.
// - Read-back queries answer hex with blanks as filler (":d?" "LLL TTT WWW
//   HHH " , ":h?" the mode digit, ":q?"/":t?" 6 digits, ":od?" 2 digits).
//   ":me?" is 0 unless the busy fault; ":GR07B8" 01 after ":?s" until
//   ":GW0D28" or the set writing time, else 00; with a card folder the end
//   of the writing time copies the last recording onto the card.
// - ":pc" stores the current settings, ":c" and a reset restore them, ":fc"
//   loads the model's power-up settings; each makes the camera deaf for the
//   model's busy time (600 ms). With a store file (SetStoreFile) what ":pc"
//   stores is kept there too, and a camera made anew on that file powers up
//   with it. The reset fault does the same after k bytes
//   of a reply, keeping the memory.
// - A command of the other command set is not answered (traced as wrong
//   family); ":r", ":a", ":x", ":on", ":od", ":?f" and the correction
//   commands are taken by every type. ":Dcs00" answers 0 and the offset-table
//   bit of ":Dci0"; the column table (1024 bytes, 1280 on type 4) is i mod 100
//   at power-up and ":Dcl00" writes it from the start; ":Dfr01" answers the
//   bytes 1 to 16; ":L" the low byte of register 9. ":T" answers "38.50 C".
// - The name block is "emulated camera " + model, Bayer start 0, factors 1.0.
// - A sensor clock word ":S" (bit 21 clear) takes 50 ms to settle, a
//   geometry command of types 6 and 7 (":h1", ":h2", ":d") 1000 ms: a
//   command that comes sooner is handled as usual and traced with
//   kTraceSettling. The pixel clock word settles at once.
// - Downloads: ":ERASEEPCS1", ":ERASEEPCS2", ":ERASEAPP" (types 4-7) and ":E"
//   (type 3) erase a flash area: the camera is deaf for the erase time, then
//   ":v" shows the erased state (first flash: the version's "-F" field reads
//   "0.00"; second flash: the version cut or filled to 24 characters;
//   application: "BOOT" + the version; type 3: characters 25-28 "0.00").
//   An image beginning ":e" (flash erased) or ":h" (application erased; on
//   type 3 at any time) is taken raw, byte for byte, until 1 s without a
//   byte, and ends the erased state. An application image of types 4-7 then
//   restarts the camera: deaf for the restart time, power-up settings, and
//   the version text set for the restart. Every byte received is kept with
//   its time.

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
  bool silent = false;  // commands are taken and traced, nothing is answered
  std::vector<EmuReplyFault> replies;
  bool z1Ack = false;  // ":z1" answers a ninth character, ACK (0x06)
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
  bool liveWriteBusy = false;         // ":z1" shows a live ring always writing (state 1)
  bool keepWriting = false;           // an ":R1" without bit 0 does not stop a recording
};

enum : uint32_t {
  kTraceUnknown = 1u << 0,
  kTraceMalformed = 1u << 1,
  kTraceBadCheck = 1u << 2,     // ":Dcl00" check digits differ from the bytes
  kTraceGeometry = 1u << 3,     // ":R1" started a recording whose geometry is not the frame size of base 3
  kTraceWrongFamily = 1u << 4,  // a command of the other command set
  kTraceDeaf = 1u << 5,         // bytes that came while the camera was deaf
  kTraceLine = 1u << 6,         // bytes that came with the wrong line settings (pty)
  kTraceSubRegister = 1u << 7,  // an ":R3" word with bits 30-31 set (":R34", ":R38", ":R3C", not the control word)
  kTraceSettling = 1u << 8,     // a command while a clock or geometry change settles
};

// A recording that the camera makes as a host would have set it up: the
// frame geometry, the ring of each sequence, the sequences, the trailer and
// the frame each sequence triggers at (0: none). It starts now, at the
// camera's frame rate; a test moves the clock on. The write base is the
// frame area's start (two information fields, or one full frame without).
struct EmuRecordingScript {
  uint32_t lineLength = 0;  // pixels; 0: the sensor's width
  uint32_t lines = 0;       // 0: the sensor's height
  uint32_t sequences = 1;   // 1, 2, 4, 8, 16 or 32
  uint32_t ringFrames = 0;  // frames of each ring; 0: as many as a sequence's share of the memory holds
  uint32_t trailer = 0;
  uint32_t triggerAtFrame = 0;
};

// What a download does to the camera: how long erasing and the restart
// after an application image keep it deaf, and the version text it has after
// the restart (empty: its own).
struct EmuDownloadKnobs {
  uint32_t eraseMs = 2000;
  uint32_t restartMs = 3000;
  std::string restartVersion;
};

// An image taken raw: its first characters' kind ('e' or 'h'), the bytes, and
// whether it ended (1 s without a byte).
struct EmuDownloadedImage {
  char kind = 0;
  std::string bytes;
  bool complete = false;
};

struct EmuCameraTraceEntry {
  int64_t time = 0;     // ns on the camera's clock
  std::string command;  // grammar name; empty for unknown, malformed, deaf, line
  std::string text;     // the bytes as received
  std::vector<uint32_t> fields;
  std::string reply;  // the bytes scheduled in answer (faults applied)
  uint32_t flags = 0;
};

// A point of the trace: the entries recorded so far and the camera's time.
struct EmuCameraMark {
  size_t index = 0;
  int64_t time = 0;
};

// A command of the trace between two marks, with the pause before it: the
// camera time since the command before it (or, for the first, since the
// opening mark).
struct EmuCameraTraceStep {
  std::string text;     // the bytes as received
  std::string command;  // grammar name; empty for unknown, malformed, deaf, line
  int64_t pauseNs = 0;
  int64_t time = 0;
  uint32_t flags = 0;
  std::string reply;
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
  // The pending reply bytes, in order, left where they are (the serial
  // mirror's answer tap sees them as they go on the line).
  std::string ScheduledBytes() const;

  // ---- the video output of the interface's data channel ----
  // The image sent next: a new live frame while the camera writes a ring of
  // one frame, else frame 0 or the recorded frame at the read address; empty
  // while the camera is idle and puts no frame on its output.
  std::vector<uint8_t> VideoFrame(uint32_t size);
  // The pixels (bytes) of a line of that image, the camera's line length.
  uint32_t VideoLineLength();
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
  // Live mode that an earlier host left running (its live set-up, no stop).
  void StartLiveAtConnect();
  void StartScriptedRecording(const EmuRecordingScript& script);
  void SetInfoText(int index, const std::string& text);
  void SetDownloadKnobs(const EmuDownloadKnobs& knobs);
  // The column table ":Dcr01" answers (a test sets its bytes).
  void SetColumnTable(const std::vector<uint8_t>& table);
  // The picture and time stamps of the frames read from now on.
  void SetPicture(const EmuPictureKnobs& knobs);
  // SD writing (":?s") ends by itself this long after its start (0: only
  // ":GW0D28" ends it).
  void SetSdWritingTime(uint32_t ms);
  // The folder of the camera's SD card: a copy that ends (its writing time
  // passed, seen by the next ":GR07B8") writes the last recording there as a
  // card image, "card.ini" and "frames.raw" (the format the emulated card
  // reader reads); an aborted copy leaves the folder as it was. Empty: no
  // card, nothing is written.
  void SetSdCardFolder(const std::string& folder);
  // The file that keeps the camera's permanent store across the emulator's
  // restarts: a store already in it becomes the stored and the current
  // settings (the camera powers up with it); every later change of the
  // store (":pc", a new application) is written into it. False and a
  // message when the file exists but holds no store.
  bool SetStoreFile(const std::string& path, std::string* error = nullptr);

  // ---- what happened ----
  std::vector<EmuCameraTraceEntry> Trace();
  void ClearTrace();
  EmuCameraMark Mark();
  // The commands from `from` up to `to` (the whole trace after `from` when
  // `to` is left out, ending now).
  std::vector<EmuCameraTraceStep> Between(const EmuCameraMark& from, const EmuCameraMark& to);
  std::vector<EmuCameraTraceStep> Since(const EmuCameraMark& from);
  // The texts of the steps, in order.
  static std::vector<std::string> Texts(const std::vector<EmuCameraTraceStep>& steps);
  EmuCameraSettings Settings() const;
  // What ":pc" stored last (a reset restores it).
  EmuCameraSettings StoredSettings() const;
  std::string InfoText(int index);
  int CloseCount() const;  // ":AY" received
  uint32_t StatusZ1();
  uint64_t FramesWritten();
  int CurrentSequence();
  bool IsRecording();
  // Every byte received (deaf or not) with its time in ns, in order.
  std::vector<std::pair<int64_t, uint8_t>> ReceivedBytes() const;
  // The images taken raw, in order.
  std::vector<EmuDownloadedImage> Images();
  // The flash area erased now: 0 none, 1 first flash, 2 second flash,
  // 3 application, 4 type 3's flash.
  int ErasedArea();
  int RestartCount() const;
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
  void Erase(const EmuCameraCommand&, std::string&, EmuCameraTraceEntry&);

  // The download: whether an image of that kind may begin now, the end of
  // an image after its silence (and the restart it brings), the version
  // text ":v" answers.
  bool ImageMayBegin(char kind) const;
  void EndImageIfSilent(int64_t now);
  std::string VersionReply() const;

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
  int64_t settlingUntil_ = 0;  // the last ":S" or geometry change settles
  std::vector<EmuCameraTraceEntry> trace_;
  int closeCount_ = 0;
  EmuDownloadKnobs download_;
  int erased_ = 0;
  bool colonHeld_ = false;  // a ":" that may begin an image waits for the next byte
  bool capturing_ = false;
  int64_t lastImageByte_ = 0;
  std::vector<EmuDownloadedImage> images_;
  std::vector<std::pair<int64_t, uint8_t>> received_;
  std::string versionNow_;  // after a restart with a version of the knobs
  int restarts_ = 0;
  uint32_t sdWriteMs_ = 0;
  int64_t sdStart_ = 0;
  std::string sdFolder_;
  std::string storeFile_;
  void WriteCardImage(int64_t now);
  // stored_ = settings; kept in the store file when there is one.
  void Keep(const EmuCameraSettings& settings);
};

}  // namespace nvi
