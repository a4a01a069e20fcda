#pragma once

// Image streaming of the emulated interface: one EmuDataChannel per data
// channel n, on the device's port 20202 + n. An acquisition control word
// (module command, address 0x1C) starts a run of images; the channel cuts
// each synthetic image into data packets of the configured payload (register
// 0x08, bits 0-13), the last one of type 1 with the image trailer, sends them
// to the host port the control word came from and answers resend requests
// (module command, address 0x001D | packet << 16) from the images it keeps.
//
// Recording into the interface's memory: while a recording word (bit 12
// with bit 31) is in force the channel keeps the ids of the images it would
// send, at its paced rate, in a bounded memory (the oldest dropped), and
// sends none; a word with bit 12 alone ends the recording. A word with
// bit 13 (grab from the recording) sends the kept images in order, with
// their recorded ids, instead of new ones, going on from where the last such
// run stopped (a new recording starts from its first image): at the end of
// the recording a finite run ends and the next one starts from the first
// image again, a continuous run goes on from the first image; an empty
// recording sends nothing. A finite request of the other source (live or
// recorded) that arrives while a finite run streams is served after it.
//
// Faults are chosen by a seeded generator (per packet: drop, duplicate,
// reorder with the next packet, delay) or scripted for one image and packet
// (drop, the image's rest from that packet on dropped, bad trailer marker,
// error bits in the trailer status, the device error flag, a resend carrying
// a wrong packet number).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EmuDevice.h"
#include "EmuPort.h"
#include "EmuWire.h"

namespace nvi {

constexpr uint32_t kRegImageSize = 0x0C;
constexpr uint32_t kAcquisitionControl = 0x1C;
constexpr uint16_t kResendAddress = 0x001D;

// The acquisition control word's fields that the emulator acts on.
constexpr uint32_t kControlQuantityMask = 0xFF;
constexpr uint32_t kControlRecording = 0x1000;
constexpr uint32_t kControlFromRecording = 0x2000;
constexpr uint32_t kControlContinuous = 0x80000000u;

// The schedule of a paced stream, as a wire of the given rate (bytes per
// second) sends it: `Sent` returns when the bytes sent so far are due. A
// sender that fell behind (its thread did not run) catches up by at most
// kCatchUp of the schedule; the rest of the lost time is lost, as on a wire,
// which never carries more than its rate.
class EmuPacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::microseconds kCatchUp{2000};
  void Restart(Clock::time_point now) {
    start_ = now;
    bytes_ = 0;
  }
  Clock::time_point Sent(uint64_t bytes, double rate, Clock::time_point now) {
    bytes_ += bytes;
    auto due = start_ + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(static_cast<double>(bytes_) / rate));
    if (now - due > kCatchUp) {
      start_ += (now - due) - kCatchUp;
      due = now - kCatchUp;
    }
    return due;
  }

 private:
  Clock::time_point start_{};
  uint64_t bytes_ = 0;
};

// One control word as it arrived.
struct EmuControlWord {
  uint32_t word;
  std::chrono::steady_clock::time_point arrived;
};

struct EmuStreamFaults {
  uint64_t seed = 1;
  double dropRate = 0;       // each packet of a first sending
  double duplicateRate = 0;  // sent twice
  double reorderRate = 0;    // swapped with the packet after it
  double delayRate = 0;      // held back for delayMs
  uint32_t delayMs = 5;
  double resendDropRate = 0;  // each resent packet
};

// A fault for one packet of one image (images counted from 0 within the run
// of the channel, packets from 0 within the image).
struct EmuPacketFault {
  enum Kind {
    DROP,            // not sent the first time
    DROP_ALWAYS,     // not sent, not resent either
    DROP_FROM,       // this packet and every later one of the image not sent the first time
    ERROR_FLAG,      // the device error flag in the packet's flags
    BAD_TRAILER,     // the last packet's trailer marker is wrong
    TRAILER_STATUS,  // the trailer's status word is `value`
    WRONG_RESEND,    // a resend of this packet carries packet number `value`
  };
  uint32_t image;
  uint32_t packet;
  Kind kind;
  uint32_t value = 0;
};

struct EmuStreamStats {
  uint64_t imagesSent = 0;
  uint64_t packetsSent = 0;
  uint64_t bytesSent = 0;
  uint64_t packetsDropped = 0;
  uint64_t resendRequests = 0;
  uint64_t packetsResent = 0;
  uint64_t resendsUnknown = 0;  // asked for a packet of an image no longer kept
  uint64_t controlWords = 0;
};

class EmuDataChannel {
 public:
  EmuDataChannel(EmuDevice& device, uint16_t channel = 0);
  ~EmuDataChannel();
  EmuDataChannel(const EmuDataChannel&) = delete;
  EmuDataChannel& operator=(const EmuDataChannel&) = delete;

  // Opens the channel's port on the device.
  bool Start(std::string* error = nullptr);
  void Stop();

  // Image size when register 0x0C is 0 (the power-up value).
  void SetDefaultImageSize(uint32_t bytes) { defaultImageSize_ = bytes; }
  uint32_t ImageSize() const;
  // Payload bytes per packet: register 0x08 bits 0-13 (1440 when 0).
  uint32_t PayloadSize() const;
  // Paced sending: image bytes per second (0: as fast as the socket takes them).
  void SetRate(double bytesPerSecond) { rate_ = bytesPerSecond; }
  void SetFaults(const EmuStreamFaults& faults);
  void AddFault(const EmuPacketFault& fault);
  void ClearFaults();
  // How many sent images are kept for resend requests.
  void SetKeptImages(size_t count) {
    std::lock_guard<std::mutex> hold(mutex_);
    keptImages_ = count;
  }
  // Images `first` to `first + count - 1` (counted as for faults) are
  // withheld whole: their ids are used and their time passes (at the paced
  // rate), but none of their packets is sent, and none is kept for resends.
  void WithholdImages(uint32_t first, uint32_t count);
  // How many images the recording memory holds (1024 at first).
  void SetRecordingCapacity(size_t images) {
    std::lock_guard<std::mutex> hold(mutex_);
    recordingCapacity_ = images;
  }
  bool IsRecording() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return recording_;
  }
  // The ids kept by the recording, oldest first.
  std::vector<uint32_t> RecordedIds() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return std::vector<uint32_t>(recorded_.begin(), recorded_.end());
  }
  // While set, every image is withheld as above: the channel stays silent.
  void SetSilent(bool silent) { silent_ = silent; }
  // The first image id of the next run is the one after the last image sent.
  void SetNextImageId(uint32_t id) {
    std::lock_guard<std::mutex> hold(mutex_);
    nextImageId_ = id;
  }
  // Device status word written into every trailer (faults may override).
  void SetTrailerStatus(uint32_t status) { trailerStatus_ = status; }

  // Starts a run as a control word from the host would (without one); a
  // request for images during a finite run adds them to it. A
  // recording word (bit 12: recording into the interface's memory starts or
  // ends) starts no run and leaves the current one as it is.
  void StartRun(uint32_t controlWord);
  bool IsStreaming() const { return streaming_.load(); }
  // Waits until the current run has sent its last image.
  bool WaitIdle(uint32_t timeoutMs);
  // Waits until `count` images have been sent since the channel started.
  bool WaitForImages(uint64_t count, uint32_t timeoutMs);

  EmuStreamStats Stats() const;
  std::vector<uint32_t> ControlWords() const;
  std::vector<EmuControlWord> ControlWordLog() const;
  bool WaitForControlWords(size_t count, uint32_t timeoutMs);
  // The packet numbers asked for again, in order, with the image id.
  std::vector<std::pair<uint32_t, uint16_t>> ResendsAsked() const;

  // Where the bytes of each image come from (an emulated camera's video
  // output); unset, the synthetic pattern below. Called on the channel's
  // thread without the channel's lock held. A source that has no frame to
  // send returns false: the image asked for waits for the next frame, as
  // the interface waits for a camera that sends none (a recording played
  // back from the interface's memory is sent as it is).
  using ImageSource = std::function<bool(uint32_t imageId, uint8_t* data, uint32_t size)>;
  void SetImageSource(ImageSource source);

  // The part of each camera line the interface takes, as its geometry
  // registers set it (REG_GEOMETRY_X 0x10 and REG_GEOMETRY_Y 0x14: width
  // and height in bits 0-13, the offsets in bits 16-30), in bytes for an
  // image of `size` bytes. `lineBytes` 0: the registers do not describe
  // such an image, and the camera's bytes go out as they come.
  struct Window {
    uint32_t lineBytes = 0, lines = 0, left = 0, top = 0;
  };
  Window ImageWindow(uint32_t size) const;
  // Image `data` of `size` bytes out of a camera frame of `cameraLine`
  // bytes a line, as the interface's line capture takes it: each image row
  // is its camera line's window; a camera line longer than the window is
  // cut at the window's end (the rest of that line is lost, it does not
  // run on into the next row); a line or frame too short leaves zeros.
  static void TakeWindow(const std::vector<uint8_t>& camera, uint32_t cameraLine, const Window& window,
                         uint8_t* data, uint32_t size);

  // The synthetic image content: byte `offset` of the image with this id.
  static uint8_t PatternByte(uint32_t imageId, uint32_t offset);
  static void FillPattern(uint32_t imageId, uint8_t* data, uint32_t size);

 private:
  struct Image {
    uint32_t id;
    uint32_t index;  // within the channel's run count
    std::vector<std::vector<uint8_t>> packets;
  };
  // An image built ahead of its turn, and what it was built with.
  struct Prebuilt {
    bool built = false;
    uint32_t status = 0, size = 0, payload = 0;
    Image image{};
  };
  // Images from this size on are built ahead (only of the synthetic
  // pattern, without scripted faults).
  static constexpr uint32_t kBuildAheadBytes = 8u << 20;
  bool MayBuildAhead() const;
  struct Guard {
    std::mutex mutex;
    EmuDataChannel* channel = nullptr;
  };
  struct Delayed {
    std::chrono::steady_clock::time_point due;
    std::vector<uint8_t> bytes;
  };

  void Handle(EmuPort& port, const Datagram& d);
  // The finite run has sent its last image: the next waiting one starts (the
  // caller holds the lock).
  void NextRun();
  void Loop();
  // False when the image source has no frame for it (nothing is built).
  // `reuse`: packets of an image no longer kept, built over.
  bool BuildImage(uint32_t id, uint32_t index, bool fromRecording, Image& image,
                  std::vector<std::vector<uint8_t>>* reuse = nullptr);
  // The pattern's bytes `offset` to `offset + size - 1`.
  static void FillPatternAt(uint32_t imageId, uint32_t offset, uint8_t* data, uint32_t size);
  bool HasFault(uint32_t image, uint32_t packet, EmuPacketFault::Kind kind, uint32_t* value = nullptr) const;
  // Whether a scripted fault keeps the packet from its first sending.
  bool DroppedFirstTime(uint32_t image, uint32_t packet) const;
  void Send(const std::vector<uint8_t>& bytes);
  void SendDue(bool all);
  void Pace(uint64_t bytes);

  EmuDevice& device_;
  uint16_t channel_;
  EmuPort* port_ = nullptr;
  std::shared_ptr<Guard> guard_;
  std::atomic<uint32_t> defaultImageSize_{65536};
  std::atomic<double> rate_{0};
  std::atomic<uint32_t> trailerStatus_{0};
  std::atomic<bool> silent_{false};
  size_t keptImages_ = 8;

  mutable std::mutex mutex_;  // faults, kept images, run state, stats, the pacer
  std::condition_variable cv_;
  EmuStreamFaults faults_;
  std::mt19937_64 random_;
  std::vector<EmuPacketFault> scripted_;
  std::deque<Image> kept_;
  std::deque<Delayed> delayed_;
  uint32_t nextImageId_ = 1;
  uint32_t nextIndex_ = 0;
  uint32_t remaining_ = 0;  // images left in the run
  uint32_t run_ = 0;        // counts the runs started
  bool continuous_ = false;
  std::atomic<bool> streaming_{false};
  bool stop_ = false;
  EmuStreamStats stats_;
  std::vector<EmuControlWord> controlWords_;
  uint32_t withheldFirst_ = 0;
  uint32_t withheldCount_ = 0;
  std::vector<std::pair<uint32_t, uint16_t>> resendsAsked_;
  ImageSource imageSource_;
  EmuPacer pacer_;
  bool recording_ = false;
  std::deque<uint32_t> recorded_;
  size_t recordingCapacity_ = 1024;
  bool fromRecording_ = false;  // the current run plays the recording back
  struct PendingRun {
    uint32_t quantity;
    bool fromRecording;
  };
  std::deque<PendingRun> pendingRuns_;  // finite requests of the other source
  size_t playback_ = 0;         // the next recorded image to play back
  std::thread thread_;
};

}  // namespace nvi
