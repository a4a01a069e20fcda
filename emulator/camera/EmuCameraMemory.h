#pragma once

// The recording memory of an emulated camera. It keeps the address word
// ":R1" (bits 0-7 configuration and control, 8-25 the frame geometry that
// ":z1" echoes, 27 standby or re-arm, 28-31 the sequence code), the four
// base pointers of ":R2" (bits 30-31 select the write base, the read
// address, the ring size, the frame size; the low 30 bits are the value in
// address units) and the control word of ":R3" (sub-register 0) with its
// trailer part. A rising bit 0 of ":R1" starts recording at the camera's
// frame rate: a ring per sequence, written cyclically; at the trigger the
// ring takes the trailer's frames more and the next sequence begins; after
// the last sequence the recording ends.
// Frames are never stored: a frame is a record (address, counter, time
// stamp, line length) worked out from the recording's timing, and becomes
// bytes when it is read: the 108-byte information field (frame 0 carries the
// recording's layout) followed by a pattern of counter, row and column.
// A ring of one frame (live) is written continuously while the control
// word's low part is not 1 (fast live); with 1 it writes one frame each time
// the control word is written (the host polls ":z1" until it is done).
// No lock of its own: EmuCamera runs every call under its lock.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "EmuCameraModel.h"

namespace nvi {

// The picture and time stamps of the frames as a test chooses them: a flat
// picture of one grey level with bytes of 255 at chosen offsets of the frame
// (counted from its first byte, the information field included; offsets in
// the information field are left alone) in place of the pattern; and the
// time stamp of chosen recorded frames (by their counter) moved by a number
// of counts; and the image marker (bytes 0-3 of the information field) of
// chosen recorded frames (by their counter) in place of 0xFF00FF00.
struct EmuPictureKnobs {
  bool flat = false;
  uint8_t level = 0;
  std::vector<uint32_t> hotPixels;
  std::map<uint32_t, int32_t> stampShift;
  std::map<uint32_t, uint32_t> marker;
};

class EmuCameraMemory {
 public:
  static constexpr uint32_t kInfoFieldBytes = 108;
  static constexpr uint32_t kImageMarker = 0xFF00FF00u;

  struct Frame {
    bool written = false;
    uint32_t address = 0;
    uint32_t counter = 0;     // frame counter of the recording (bytes 4-5)
    uint32_t timeStamp = 0;   // time-stamp counter (bytes 8-11)
    uint32_t lineLength = 0;  // pixels per line of the pattern
    bool triggerFrame = false;
  };

  explicit EmuCameraMemory(const EmuCameraRow& row);

  // ---- registers ----
  // A new address word at `now`; returns true when it started a recording
  // whose geometry (bits 8-25) disagrees with the frame size of base 3.
  bool WriteAddress(uint32_t word, int64_t now);
  void WriteBase(uint32_t word);
  // The control word at `now`: a low part of 1 while a ring of one frame is
  // written makes the camera write one frame from now on (":z1" shows it
  // writing until that frame is complete, then not writing).
  void WriteControl(uint32_t word, int64_t now);
  uint32_t Address() const { return address_; }
  uint32_t BaseWord(int index) const { return bases_[index & 3]; }
  uint32_t BaseValue(int index) const { return bases_[index & 3] & 0x3FFFFFFFu; }
  uint32_t Control() const { return control_; }

  // ---- status words at `now` ----
  uint32_t StatusZ1(int64_t now);
  uint32_t WriteBasePointer() const { return BaseValue(0); }
  uint32_t WritePointer(int64_t now);  // after the last frame written
  uint32_t TrailerWord(int64_t now);   // ":z6"
  uint32_t ReadAddress() const { return BaseValue(1); }
  bool IsRecording(int64_t now);
  // Frames the current sequence has written (for tests).
  uint64_t FramesWritten(int64_t now);
  int CurrentSequence(int64_t now);

  // ---- trigger ----
  // Every sequence triggers at its frame n (0: only an explicit Trigger()).
  void SetTriggerAtFrame(uint32_t n) { triggerAt_ = n; }
  void Trigger(int64_t now);
  // A recording as a camera left running before the host connected: one
  // sequence over the whole memory, no trigger.
  void StartRunning(int64_t now);
  // The camera writing live as a host's live set-up leaves it: a ring of one
  // sensor-sized frame at write base 0, read from there, fast live.
  void StartLive(int64_t now);
  // A recording set up as a host would (EmuRecordingScript), started now.
  void StartScripted(uint32_t lineLength, uint32_t lines, uint32_t sequences, uint32_t ringFrames, uint32_t trailer,
                     int64_t now);

  // ---- time stamps and memory words ----
  uint32_t TimeStampCount(int64_t t) const;
  uint64_t TimeStampCount64(int64_t t) const;

  // ---- frames ----
  // The frame at an address of the last recording (not written: written false).
  Frame FrameAt(uint32_t address, int64_t now);
  // Bytes of the memory at `address`: a frame, frame 0, or zeros.
  std::vector<uint8_t> Bytes(uint32_t address, uint32_t size, int64_t now, uint32_t frame0Counter);
  // True while the camera writes a ring of one frame (live).
  bool Live() const;
  std::vector<uint8_t> LiveFrame(uint32_t size, int64_t now);
  // The image the interface's data channel sends next: a new live frame
  // while a ring of one frame is written, else frame 0 or the recorded frame
  // at the read address. Once a host has started a read-out (control word
  // with bits 0-1 = 1 while not live), the memory at the read address goes
  // out whatever it holds (zeros where nothing was recorded). An idle camera,
  // which no host asked for a read-out and whose read address holds neither,
  // puts no frame on its output: empty.
  std::vector<uint8_t> VideoFrame(uint32_t size, int64_t now, bool frame0CounterChanges);
  // The pixels a line of that image holds: the live ring's or the recorded
  // frame's line length, else the sensor's width.
  uint32_t VideoLineLength(int64_t now);

  // ---- the last recording as the SD-card copy takes it ----
  struct CopiedSequence {
    std::vector<uint32_t> addresses;  // the frames kept in the ring, oldest first
    uint32_t triggerIndex = 0;        // 1-based among them; 0: none kept
    double triggerTimeUs = 0;         // camera time of the trigger frame (else of the first)
  };
  struct Copy {
    bool exists = false;
    uint32_t lineLength = 0, lines = 0, frameBytes = 0;
    double fps = 0;
    std::vector<CopiedSequence> sequences;  // the sequences begun
  };
  Copy RecordingCopy(int64_t now);

  EmuPictureKnobs picture;

  // ---- information texts, ":md" ----
  std::string info[4];
  uint32_t memoryWordAddress = 0;
  uint32_t frame0Reads = 0;

 private:
  bool readOutStarted_ = false;
  struct Sequence {
    int64_t start = 0;
    uint64_t endFrames = UINT64_MAX;  // frames of the sequence once it ends
    uint64_t trigger = 0;             // trigger frame (1-based); 0 none yet
    uint64_t trailer = 0;
    uint32_t firstCounter = 0;
    bool started = false;
  };
  struct Recording {
    bool isLive = false;  // a ring of one frame: never triggers
    bool exists = false;
    bool running = false;
    int64_t stop = 0;  // when it ended
    uint32_t address = 0;
    uint32_t writeBase = 0, ringUnits = 0, frameUnits = 0, ringFrames = 1, stride = 0;
    uint32_t lineLength = 0;
    double fps = 1000;
    uint32_t trailerControl = 0;  // the trailer count the control word held at the start
    std::vector<Sequence> seqs;
    size_t current = 0;
  };

  Recording& Active();
  uint32_t SequenceCount(uint32_t word) const;
  void Geometry(uint32_t word, uint32_t& unitsPerLine, uint32_t& lines) const;
  uint64_t TrailerFromControl(uint32_t frameUnits) const;
  uint32_t EncodeTrailer(uint64_t count, uint32_t frameUnits) const;
  uint32_t GeometryWord(uint32_t lineLength, uint32_t lines) const;
  double FrameRate() const;
  int64_t FrameTime(const Recording& r, uint64_t frames) const;
  uint64_t FramesAt(const Recording& r, const Sequence& s, int64_t t) const;
  void Update(Recording& r, int64_t now);
  void Start(Recording& r, int64_t now);
  void Stop(Recording& r, int64_t now);
  uint32_t SequencePointer(const Recording& r, size_t s, int64_t now, bool* wrapped);
  uint64_t AfterTrigger(const Recording& r, const Sequence& s, int64_t now) const;
  void PutInfoField(std::vector<uint8_t>& out, uint32_t counter, uint32_t timeStamp, bool trigger) const;
  void PutPattern(std::vector<uint8_t>& out, uint32_t counter, uint32_t lineLength) const;

 public:
  // The camera's settings that the memory reads (frame rate, geometry).
  const EmuCameraSettings* settings = nullptr;

 private:
  const EmuCameraRow& row_;
  uint32_t address_ = 0;
  uint32_t bases_[4] = {0, 0x40000000u, 0x80000000u, 0xC0000000u};
  uint32_t control_ = 0;
  uint32_t triggerAt_ = 0;
  Recording recording_;  // the last recording with a ring longer than one frame
  Recording live_;       // writing into a ring of one frame
  uint32_t liveCounter_ = 0;
  int64_t liveShotEnd_ = 0;  // the single live frame is complete then
};

}  // namespace nvi
