#pragma once

// The emulated camera as an in-process channel of libclseremu.so
// (emu_clser_attach). A write hands the bytes to the camera. A read takes the
// reply bytes due within the time-out; on a virtual clock it never sleeps: a
// byte due within the time-out moves the clock to it, and when none is due
// the clock moves on by the whole time-out and the read gives -1. The
// camera's library faults (a negative result, 0 with a count of 0) apply
// here. No lock of its own: the library calls it under its lock and the
// camera locks itself.

#include <memory>

#include "EmuCamera.h"
#include "EmuClSerial.h"

namespace nvi {

class EmuCameraClBackend : public EmuClSerialBackend {
 public:
  explicit EmuCameraClBackend(std::shared_ptr<EmuCamera> camera) : camera_(std::move(camera)) {}

  int32_t Write(const uint8_t* data, uint32_t& count, uint32_t timeoutMs) override;
  int32_t Read(uint8_t* data, uint32_t& count, uint32_t timeoutMs) override;

 private:
  std::shared_ptr<EmuCamera> camera_;
};

}  // namespace nvi
