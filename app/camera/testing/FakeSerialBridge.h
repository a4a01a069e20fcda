#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// Test equipment: a scripted camera in place of SerBridge's exports (bound
// through FlatApis), on a virtual clock. A read of one byte takes the next
// scripted byte when it is due within the time-out (the clock moves to it),
// else the clock moves by the time-out and the read gives -1 with the count
// unchanged, as HpxGBit's read does. Writes are recorded; with `echo` they
// come back as the answer. It replaces the exports while it lives. One test
// thread.
class FakeSerialBridge {
 public:
  FakeSerialBridge();
  ~FakeSerialBridge();
  FakeSerialBridge(const FakeSerialBridge&) = delete;
  FakeSerialBridge& operator=(const FakeSerialBridge&) = delete;

  // The camera sends `bytes`, the first `delayMs` from now, each next one
  // `gapMs` after the one before.
  void Answer(const std::string& bytes, int64_t delayMs = 0, int64_t gapMs = 0);

  int64_t nowMs = 0;
  bool echo = false;        // what is written is answered verbatim
  int32_t readResult = 0;   // a negative code every read gives
  bool emptyReads = false;  // reads give 0 with a count of 0
  int32_t loadResult = 0;
  int32_t initResult = 0;
  int32_t writeResult = 0;
  std::deque<int32_t> writeResults;  // the results of the next writes, before writeResult
  // Runs after each write with its text: a scripted camera answers here.
  std::function<void(const std::string&)> onWrite;

  // What reached it.
  std::vector<std::string> writes;
  std::vector<uint32_t> writeTimeouts;
  std::vector<uint32_t> readTimeouts;
  std::vector<std::string> loads;  // library names as LoadCLLibrary got them
  int frees = 0;
  std::vector<uint32_t> inits;  // serial indexes
  std::vector<void*> closes;
  void* reference = &referenceTarget_;

  static FakeSerialBridge* Current();

 private:
  struct Byte {
    char value;
    int64_t due;
  };
  friend struct FakeSerialBridgeExports;
  std::deque<Byte> pending_;
  int referenceTarget_ = 0;
};
