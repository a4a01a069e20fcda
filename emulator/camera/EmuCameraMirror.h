#pragma once

// The emulated camera's serial line tapped on two pseudo-terminals, as a
// serial mirror sees it: an in-process channel of libclseremu.so (it wraps
// EmuCameraClBackend) that copies every byte the host writes to the command
// tap and every byte the camera answers to the answer tap, as the camera
// puts it on the line (when it schedules its reply, before the host reads
// it). A host opens the
// two slave paths as its COM ports. A knob replaces the next byte of one tap,
// so that the host sees a difference. The slaves stay open and raw for the
// tap's life. No lock of its own: libclseremu calls it under its lock.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "EmuCameraClBackend.h"

namespace nvi {

class EmuCameraMirror : public EmuClSerialBackend {
 public:
  enum Tap { COMMAND_TAP = 0, ANSWER_TAP = 1 };

  explicit EmuCameraMirror(std::shared_ptr<EmuCamera> camera);
  ~EmuCameraMirror() override;
  EmuCameraMirror(const EmuCameraMirror&) = delete;
  EmuCameraMirror& operator=(const EmuCameraMirror&) = delete;

  bool Start(std::string* error = nullptr);
  std::string TapPath(Tap tap) const { return taps_[tap].path; }
  // The next byte that goes out on the tap is `byte` instead.
  void AlterNextByte(Tap tap, uint8_t byte) { taps_[tap].alter = byte; }

  int32_t Write(const uint8_t* data, uint32_t& count, uint32_t timeoutMs) override;
  int32_t Read(uint8_t* data, uint32_t& count, uint32_t timeoutMs) override;

 private:
  struct TapPty {
    int master = -1;
    int slave = -1;
    std::string path;
    std::optional<uint8_t> alter;
  };
  void Copy(Tap tap, const uint8_t* data, uint32_t count);

  std::shared_ptr<EmuCamera> camera_;
  EmuCameraClBackend line_;
  TapPty taps_[2];
  size_t pendingCopied_ = 0;  // reply bytes on the answer tap that the host has not read yet
};

}  // namespace nvi
