#include "EmuCameraUart.h"

#include <algorithm>
#include <cstring>

namespace nvi {

std::shared_ptr<EmuCameraUart> EmuCameraUart::Attach(EmuSerial& serial, std::shared_ptr<EmuCamera> camera,
                                                     EmuDataChannel* channel) {
  auto peer = std::make_shared<EmuCameraUart>(camera);
  serial.AttachPeer(0, peer);
  if (channel) AttachVideo(*channel, camera);
  return peer;
}

void EmuCameraUart::AttachVideo(EmuDataChannel& channel, std::shared_ptr<EmuCamera> camera) {
  // The channel outlives its source: the source is the channel's own.
  channel.SetImageSource([camera, &channel](uint32_t, uint8_t* data, uint32_t size) {
    const EmuDataChannel::Window window = channel.ImageWindow(size);
    const uint32_t line = camera->VideoLineLength();
    if (window.lineBytes == 0 || line <= window.lineBytes) {
      // Lines as long as the interface's (or no geometry to go by): the
      // camera's bytes fill the image as they come.
      const std::vector<uint8_t> frame = camera->VideoFrame(size);
      if (frame.empty()) return false;  // an idle camera sends no frame
      std::memcpy(data, frame.data(), std::min<size_t>(size, frame.size()));
      return true;
    }
    // Camera lines longer than the interface takes: each row is the start
    // of its own camera line, as the line capture of the hardware has it.
    const std::vector<uint8_t> frame =
        camera->VideoFrame(static_cast<uint32_t>(std::min<uint64_t>(
            static_cast<uint64_t>(window.top + window.lines) * line, UINT32_MAX)));
    if (frame.empty()) return false;
    EmuDataChannel::TakeWindow(frame, line, window, data, size);
    return true;
  });
}

void EmuCameraUart::OnByte(uint8_t byte, EmuSerialLine& line) {
  camera_->Receive(&byte, 1);
  const std::vector<std::pair<int64_t, uint8_t>> due = camera_->TakeScheduled();
  const int64_t now = camera_->Clock()->Now();
  // Bytes due at one time go out as one answer, after their delay.
  for (size_t i = 0; i < due.size();) {
    std::vector<uint32_t> words;
    size_t j = i;
    for (; j < due.size() && due[j].first == due[i].first; ++j) words.push_back(UartByteWord(due[j].second));
    const int64_t wait = std::max<int64_t>(0, due[i].first - now);
    line.Answer(std::move(words), static_cast<uint32_t>((wait + kNsPerMs - 1) / kNsPerMs));
    i = j;
  }
}

}  // namespace nvi
