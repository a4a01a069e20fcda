/*
 * Lets a serial channel talk to an emulated camera: Write hands the bytes over at once, and Read
 * gathers the reply byte by byte, moving or waiting on the camera's clock until each one is due.
 */
#include "EmuCameraClBackend.h"

#include <algorithm>

namespace nvi {

int32_t EmuCameraClBackend::Write(const uint8_t* data, uint32_t& count, uint32_t) {
  camera_->Receive(data, count);
  return 0;
}

int32_t EmuCameraClBackend::Read(uint8_t* data, uint32_t& count, uint32_t timeoutMs) {
  const EmuCameraFaults faults = camera_->Faults();
  // Faults are answered before the clock is touched, so a failing read takes no time.
  if (faults.libraryReadResult != 0) return faults.libraryReadResult;
  if (faults.libraryZeroCount) {
    count = 0;
    return 0;
  }
  const std::shared_ptr<EmuCameraClock> clock = camera_->Clock();
  const int64_t deadline = clock->Now() + static_cast<int64_t>(timeoutMs) * kNsPerMs;
  uint32_t got = 0;
  while (got < count) {
    const std::optional<int64_t> due = camera_->NextDue();
    if (!due || *due > deadline) {
      if (!clock->IsVirtual() && clock->Now() < deadline) {
        // A steady clock: look again shortly, as a serial port would.
        clock->WaitUntil(std::min(deadline, clock->Now() + kNsPerMs));
        continue;
      }
      break;
    }
    clock->WaitUntil(*due);
    std::string byte;
    if (camera_->TakeDue(byte, 1) == 1) data[got++] = static_cast<uint8_t>(byte[0]);
  }
  // A short read uses up its whole time-out even when some bytes came; count then tells how many.
  if (got < count) clock->WaitUntil(deadline);
  if (got == 0) return -1;
  count = got;
  return 0;
}

}  // namespace nvi
