/*
 * Answers the library's grab calls from memory. The constructor routes four entry points to static
 * functions, which reach the live object through one file-wide pointer; the destructor takes the
 * overrides out again. Start only marks a grab as running; Collect later fetches its frame, takes
 * the next scripted status and, on success, swaps the two halves. A successful Open has to come
 * first, since Grab and GetBufPtr refuse a closed grabber.
 */
#include "testing/GrabberStandIn.h"

#include <algorithm>

#include "flat/FlatApis.h"

namespace {

GrabberStandIn* g_current = nullptr;

constexpr int32_t kNotOpen = -75;

const char* ModeName(int32_t mode) {
  switch (mode) {
    case 0:
      return "GRAB_WAIT";
    case 1:
      return "GRAB_NOWAIT";
    case 2:
      return "GET_STATUS";
    case 3:
      return "GET_STATUS_WAIT";
    default:
      return "?";
  }
}

}  // namespace

// Use one object at a time: a second would take over the pointer, and whichever goes first removes
// the overrides for both.
GrabberStandIn::GrabberStandIn() {
  g_current = this;
  FlatApis::OverrideForTest("HpxGBit", "kgrab_open", reinterpret_cast<void*>(&Open));
  FlatApis::OverrideForTest("HpxGBit", "kgrab_close", reinterpret_cast<void*>(&Close));
  FlatApis::OverrideForTest("HpxGBit", "kgrab_grab", reinterpret_cast<void*>(&Grab));
  FlatApis::OverrideForTest("HpxGBit", "kgrab_getbufptr", reinterpret_cast<void*>(&GetBufPtr));
}

GrabberStandIn::~GrabberStandIn() {
  for (const char* name : {"kgrab_open", "kgrab_close", "kgrab_grab", "kgrab_getbufptr"}) {
    FlatApis::OverrideForTest("HpxGBit", name, nullptr);
  }
  g_current = nullptr;
}

std::vector<std::string> GrabberStandIn::GrabModes() const {
  std::vector<std::string> modes;
  for (const auto& call : calls) {
    // "grab(GRAB_WAIT)" has 15 characters, so 15 - 6 = 9 of them from position 5 give "GRAB_WAIT".
    if (call.rfind("grab(", 0) == 0) modes.push_back(call.substr(5, call.size() - 6));
  }
  return modes;
}

const uint8_t* GrabberStandIn::Finished() const { return finished_ < 0 ? nullptr : halves_[finished_].data(); }

void GrabberStandIn::Record(const std::string& call) {
  calls.push_back(call);
  if (onCall) onCall(call);
}

void GrabberStandIn::Start() {
  running_ = true;
  ++started_;
}

int32_t GrabberStandIn::Collect() {
  // With no grab running the last status is repeated, so polling twice uses up one scripted
  // status, not two.
  if (!running_) return lastStatus_;
  running_ = false;
  // The halves are made once per size and written in place, as the
  // library's are; the frame is the source's when the grab completes.
  std::vector<uint8_t> frame = source ? source(frameSize) : std::vector<uint8_t>(frameSize, 0);
  // A short frame is padded with zeros and a long one cut, so the copy below stays within the
  // half.
  frame.resize(frameSize);
  std::vector<uint8_t>& half = halves_[writing_];
  if (half.size() != frameSize) half.assign(frameSize, 0);
  std::copy(frame.begin(), frame.end(), half.begin());
  lastStatus_ = 0;
  if (!statuses.empty()) {
    lastStatus_ = statuses.front();
    statuses.pop_front();
  }
  // A failed grab leaves both indices alone: the last good frame stays the finished one, and the
  // next grab writes over the failed half.
  if (lastStatus_ == 0) {
    finished_ = writing_;
    writing_ ^= 1;
  }
  return lastStatus_;
}

int32_t GrabberStandIn::Open(const char* text, int32_t device) {
  GrabberStandIn& g = *g_current;
  g.Record(std::string("open(") + text + "," + std::to_string(device) + ")");
  g.open_ = g.openResult >= 0;
  return g.openResult;
}

int32_t GrabberStandIn::Close(int32_t device) {
  GrabberStandIn& g = *g_current;
  g.Record("close(" + std::to_string(device) + ")");
  g.open_ = false;
  g.running_ = false;
  g.finished_ = -1;
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  for (auto& half : g.halves_) std::vector<uint8_t>().swap(half);
  return 0;
}

int32_t GrabberStandIn::Grab(int32_t mode, int32_t device) {
  (void)device;
  GrabberStandIn& g = *g_current;
  g.Record(std::string("grab(") + ModeName(mode) + ")");
  if (!g.open_) return kNotOpen;
  // The first GRAB_NOWAIT passes even while stalled, as nothing is running yet; the next one is
  // counted.
  if (g.running_ && g.stalled && (mode == 1 || mode == 3)) {
    ++g.blockingCalls;
    return -50;
  }
  switch (mode) {
    case 0:
      // Ends a grab left running and drops its status; the Collect after Start gives the new
      // grab's own.
      g.Collect();
      g.Start();
      return g.Collect();
    case 1:
      g.Collect();
      g.Start();
      return 0;
    case 2:
      if (g.running_ && !g.stalled) g.Collect();
      return g.running_ ? 1 : g.lastStatus_;
    case 3:
      return g.Collect();
    default:
      return -72;
  }
}

void* GrabberStandIn::GetBufPtr(int32_t device) {
  (void)device;
  GrabberStandIn& g = *g_current;
  g.Record("getbufptr");
  if (!g.open_ || g.finished_ < 0) return nullptr;
  return g.halves_[g.finished_].data();
}
