#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// Test equipment: the grabber library's kgrab_open, kgrab_close, kgrab_grab
// and kgrab_getbufptr answered in the test's process (FlatApis overrides,
// removed when it goes). It double-buffers frames as the library does: a
// started grab completes when it is collected (or the next grab starts):
// the next frame from `source` goes into the half being written, the grab
// gives its status (scripted, else 0) and, on success, that half becomes the
// finished one that kgrab_getbufptr returns. GET_STATUS completes a started
// grab too, unless `stalled` holds it (a camera that sends nothing): then
// it answers 1, and a GRAB_NOWAIT or GET_STATUS_WAIT, on which the library
// would wait for ever, is counted in `blockingCalls` and answered -50.
// Closing frees both halves. Every call is logged. One test thread.
class GrabberStandIn {
 public:
  GrabberStandIn();
  ~GrabberStandIn();
  GrabberStandIn(const GrabberStandIn&) = delete;
  GrabberStandIn& operator=(const GrabberStandIn&) = delete;

  // The next frame of `size` bytes (the camera's video output).
  std::function<std::vector<uint8_t>(uint32_t size)> source;
  // The frame size the halves hold.
  uint32_t frameSize = 0;
  // kgrab_open's result.
  int32_t openResult = 0;
  // Results of the grabs collected next, in order (0 once empty).
  std::deque<int32_t> statuses;
  // A started grab does not end while set.
  bool stalled = false;
  // Calls that would have blocked the caller for ever.
  int blockingCalls = 0;

  // "open(text,device)", "close(device)", "grab(<mode name>)", "getbufptr";
  // `onCall` runs with each as it comes, before it is answered.
  std::vector<std::string> calls;
  std::function<void(const std::string&)> onCall;
  // The grab modes in order, as the log's names.
  std::vector<std::string> GrabModes() const;
  bool IsOpen() const { return open_; }
  const uint8_t* Finished() const;
  int GrabsStarted() const { return started_; }

  // The library's entry points.
  static int32_t Open(const char* text, int32_t device);
  static int32_t Close(int32_t device);
  static int32_t Grab(int32_t mode, int32_t device);
  static void* GetBufPtr(int32_t device);

 private:
  void Record(const std::string& call);
  void Start();
  int32_t Collect();

  bool open_ = false;
  bool running_ = false;
  int writing_ = 0;
  int finished_ = -1;
  int32_t lastStatus_ = 0;
  int started_ = 0;
  std::vector<uint8_t> halves_[2];
};
