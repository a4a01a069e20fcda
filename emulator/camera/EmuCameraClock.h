#pragma once

// The time of an emulated camera, in nanoseconds. A virtual clock moves only
// when told (tests, the in-process serial library), so whole command
// exchanges run without waiting; a steady clock follows the machine's
// monotonic clock (the pty, the interface's UART). Thread-safe: the virtual
// time is one atomic value.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace nvi {

constexpr int64_t kNsPerMs = 1000000;

class EmuCameraClock {
 public:
  enum class Kind { VIRTUAL, STEADY };

  explicit EmuCameraClock(Kind kind = Kind::VIRTUAL);

  bool IsVirtual() const { return kind_ == Kind::VIRTUAL; }
  int64_t Now() const;
  // Virtual only (a steady clock ignores both): moves on by ns, or to t when
  // t lies ahead.
  void Advance(int64_t ns);
  void AdvanceTo(int64_t t);
  // Steady only: sleeps until t (a virtual clock moves there instead).
  void WaitUntil(int64_t t);

 private:
  Kind kind_;
  std::atomic<int64_t> virtual_{0};
  std::chrono::steady_clock::time_point origin_;
};

}  // namespace nvi
