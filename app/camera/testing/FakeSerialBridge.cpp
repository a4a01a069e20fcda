/*
 * Six static functions take the place of the serial library's entry points and forward each call
 * to the one live FakeSerialBridge, which g_current points to. The constructor sets that pointer
 * before it registers the functions with FlatApis, and the destructor takes the registrations back
 * before it clears the pointer, so a bound function does not meet a null bridge. Answer queues
 * bytes with due times, and Read takes them off the queue while it moves the virtual clock nowMs.
 */
#include "testing/FakeSerialBridge.h"

#include <algorithm>

#include "flat/FlatApis.h"

namespace {
FakeSerialBridge* g_current = nullptr;
}

struct FakeSerialBridgeExports {
  static int32_t Load(const char* name) {
    g_current->loads.emplace_back(name != nullptr ? name : "");
    return g_current->loadResult;
  }
  static int32_t Free() {
    ++g_current->frees;
    return 1;
  }
  static int32_t Init(uint32_t index, void** ref) {
    g_current->inits.push_back(index);
    // A failing init leaves the caller's reference untouched.
    if (g_current->initResult == 0) *ref = g_current->reference;
    return g_current->initResult;
  }
  static int32_t Read(void*, char* buffer, uint32_t* count, uint32_t timeoutMs) {
    FakeSerialBridge& f = *g_current;
    f.readTimeouts.push_back(timeoutMs);
    // This comes before the queue is looked at, so bytes already scripted stay pending through a
    // failing read.
    if (f.readResult < 0) {
      f.nowMs += timeoutMs;
      return f.readResult;
    }
    if (f.emptyReads) {
      *count = 0;
      return 0;
    }
    uint32_t got = 0;
    // The limit is counted from the moving clock: at 100 with a time-out of 50, a byte due at 150
    // is taken, and the next one may then be due as late as 200.
    while (got < *count && !f.pending_.empty() && f.pending_.front().due <= f.nowMs + timeoutMs) {
      f.nowMs = std::max(f.nowMs, f.pending_.front().due);
      buffer[got++] = f.pending_.front().value;
      f.pending_.pop_front();
    }
    if (got == 0) {
      f.nowMs += timeoutMs;
      return -1;
    }
    *count = got;
    return 0;
  }
  static int32_t Write(void*, char* buffer, uint32_t* count, uint32_t timeoutMs) {
    FakeSerialBridge& f = *g_current;
    const std::string text(buffer, *count);
    f.writes.push_back(text);
    f.writeTimeouts.push_back(timeoutMs);
    // The echo is queued before the result is chosen, so a write scripted to fail is echoed too.
    // onWrite runs last, so a result it adds to writeResults serves the next write.
    if (f.echo) f.Answer(text);
    int32_t result = f.writeResult;
    if (!f.writeResults.empty()) {
      result = f.writeResults.front();
      f.writeResults.pop_front();
    }
    if (f.onWrite) f.onWrite(text);
    return result;
  }
  static int32_t Close(void* ref) {
    g_current->closes.push_back(ref);
    return 0;
  }
};

namespace {

void Override(const char* name, void* function) { FlatApis::OverrideForTest("SerBridge", name, function); }

}  // namespace

FakeSerialBridge::FakeSerialBridge() {
  g_current = this;
  Override("LoadCLLibrary", reinterpret_cast<void*>(&FakeSerialBridgeExports::Load));
  Override("FreeCLLibrary", reinterpret_cast<void*>(&FakeSerialBridgeExports::Free));
  Override("clSerialInitStdCall", reinterpret_cast<void*>(&FakeSerialBridgeExports::Init));
  Override("clSerialReadStdCall", reinterpret_cast<void*>(&FakeSerialBridgeExports::Read));
  Override("clSerialWriteStdCall", reinterpret_cast<void*>(&FakeSerialBridgeExports::Write));
  Override("clSerialCloseStdCall", reinterpret_cast<void*>(&FakeSerialBridgeExports::Close));
}

FakeSerialBridge::~FakeSerialBridge() {
  // The list must match the constructor's: a name left out would stay bound to a function that
  // dereferences a null g_current.
  for (const char* name : {"LoadCLLibrary", "FreeCLLibrary", "clSerialInitStdCall", "clSerialReadStdCall",
                           "clSerialWriteStdCall", "clSerialCloseStdCall"}) {
    Override(name, nullptr);
  }
  g_current = nullptr;
}

FakeSerialBridge* FakeSerialBridge::Current() { return g_current; }

void FakeSerialBridge::Answer(const std::string& bytes, int64_t delayMs, int64_t gapMs) {
  // Due times count from the present clock, not from the last queued byte. Read looks at the front
  // alone, so a byte due early waits behind a later one queued before it.
  int64_t due = nowMs + delayMs;
  for (char c : bytes) {
    pending_.push_back({c, due});
    due += gapMs;
  }
}
