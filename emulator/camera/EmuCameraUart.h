#pragma once

// The emulated camera behind UART 0 of the emulated interface: the bytes the
// host transmits go to the camera, and the camera's reply bytes go back as
// receive words, each paced by its due time. Attach also makes the camera's
// video output the image source of a data channel: an idle camera sends the
// channel nothing. No state of its own beyond the camera, which locks itself.

#include <memory>

#include "EmuCamera.h"
#include "EmuData.h"
#include "EmuSerial.h"
#include "EmuSerialPeer.h"

namespace nvi {

class EmuCameraUart : public EmuSerialPeer {
 public:
  explicit EmuCameraUart(std::shared_ptr<EmuCamera> camera) : camera_(std::move(camera)) {}

  // A peer for the camera on UART 0 of `serial`; with a channel, the
  // channel's images come from the camera.
  static std::shared_ptr<EmuCameraUart> Attach(EmuSerial& serial, std::shared_ptr<EmuCamera> camera,
                                               EmuDataChannel* channel = nullptr);
  static void AttachVideo(EmuDataChannel& channel, std::shared_ptr<EmuCamera> camera);

  void OnByte(uint8_t byte, EmuSerialLine& line) override;

 private:
  std::shared_ptr<EmuCamera> camera_;
};

}  // namespace nvi
