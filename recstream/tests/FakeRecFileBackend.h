#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RecFileBackend.h"

// In-memory files for the writer's tests: records every write, can hold the
// writer at a gate, fail a chosen write, or run out of space.
class FakeRecFileBackend : public RecFileBackend {
 public:
  struct WriteOp {
    std::string name;
    uint64_t offset;
    size_t length;
    bool unbuffered;
  };

  std::unique_ptr<RecFile> Open(const std::string& name, int32_t disposition, bool unbuffered, int* error) override;
  bool QueryDisk(const std::string& path, RecDiskInfo& info) override;

  // Writes wait while the gate is closed (it is open at first).
  void CloseGate();
  void OpenGate();
  // Lets `count` more writes through the closed gate.
  void StepGate(int count);
  // Blocks until n bytes have been written.
  bool WaitForBytes(uint64_t n, int timeoutMs = 5000);

  std::vector<uint8_t> Contents(const std::string& name);
  std::vector<WriteOp> Writes();

  // Settings, changed before Open.
  RecDiskInfo disk{8, 512, 262144, 1048576, 1ull << 30, 1ull << 30};
  bool diskReadable = true;
  bool unbufferedFiles = true;
  uint64_t failAtOffset = UINT64_MAX;  // a write that reaches this offset fails there
  int failError = 5;                   // EIO
  uint64_t capacity = UINT64_MAX;      // bytes a file may hold (ENOSPC beyond)
  bool wholeUnbufferedWrites = false;  // an unbuffered write beyond the capacity writes nothing
  bool refuseReopen = false;           // buffered opens of existing files fail
  int failBufferedWrites = 0;          // errno for writes through buffered files

 private:
  friend class FakeRecFile;
  int DoWrite(const std::string& name, uint64_t offset, const void* data, size_t length, bool unbuffered,
              size_t& written);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::vector<uint8_t>> files_;
  std::vector<WriteOp> writes_;
  bool gateOpen_ = true;
  int gateSteps_ = 0;
  uint64_t bytesWritten_ = 0;
};
