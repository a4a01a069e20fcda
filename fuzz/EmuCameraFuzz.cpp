// The emulated camera fed arbitrary bytes in arbitrary writes on a virtual
// clock, then read out as the data channel reads it: never a crash, and
// every reply byte is taken in time order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "EmuCamera.h"
#include "EmuCameraModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto& rows = nvi::EmuCameraModel::Rows();
  auto clock = std::make_shared<nvi::EmuCameraClock>();
  nvi::EmuCamera camera(rows[data[0] % rows.size()], clock);
  nvi::EmuCameraFaults faults;
  faults.triggerAtFrame = data[1] % 8;
  camera.SetFaults(faults);
  size_t at = 2;
  int64_t last = 0;
  while (at < size) {
    // A control byte: the write's length and the pause after it.
    const uint8_t control = data[at++];
    const size_t length = std::min<size_t>(size - at, (control & 0x1F) + 1);
    camera.Receive(data + at, length);
    at += length;
    clock->Advance((control >> 5) * 7 * nvi::kNsPerMs);
    for (const auto& [due, byte] : camera.TakeScheduled()) {
      (void)byte;
      if (due < last) __builtin_trap();
      last = due;
    }
  }
  (void)camera.VideoFrame(2048);
  (void)camera.Bytes(camera.BaseWord(1) & 0x3FFFFFFFu, 512);
  (void)camera.Trace();
  return 0;
}
