#pragma once

// The seam to the interface's kernel drivers. No such driver exists on Linux:
// the production back-end finds no instance, so the driver access modes fail
// with "Cannot connect to the driver". Tests install an in-process fake that
// answers the control requests.

#include <cstdint>
#include <functional>
#include <memory>

// Completion of an asynchronous control request: the driver's status (0 for
// success, else one of the driver status values) and the bytes returned.
using DriverCompletion = std::function<void(uint32_t status, uint32_t returned)>;

// One open driver instance (a file handle on Windows).
class DriverDevice {
 public:
  enum class Result { Done, Failed, Pending };
  virtual ~DriverDevice() = default;
  // One control request. Done: `returned` holds the byte count. Failed:
  // `status` holds the driver status. Pending (only when `completion` is
  // given): the back-end calls `completion` later, on a thread of its own.
  virtual Result Control(uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                         uint32_t& returned, uint32_t& status, DriverCompletion completion) = 0;
};

class DriverBackend {
 public:
  virtual ~DriverBackend() = default;
  // Opens the index-th instance by device interface (byName false, the
  // MODE_DRV driver) or by device name (the filter driver). Null with
  // `systemError` set when there is none.
  virtual std::shared_ptr<DriverDevice> Open(uint32_t index, bool byName, uint32_t& systemError) = 0;
};

// The back-end in use; the production one unless a test installed another.
std::shared_ptr<DriverBackend> GetDriverBackend();
// Null puts the production back-end back.
void SetDriverBackend(std::shared_ptr<DriverBackend> backend);
