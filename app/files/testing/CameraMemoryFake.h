#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "neighbours/FrameReadout.h"
#include "neighbours/TriggerDialog.h"

// Test equipment: the frame read-out over a camera memory the test builds.
// Frame n is the active parameter set's size: a 108-byte information field
// (n as 32-bit little-endian, then "IIF!", zeros), then a pattern of row,
// column and n. Chosen reads fail (-50, no address); a hook runs before each
// read, another on each frame command. It records the frames read.
class CameraMemoryFake : public FrameReadout {
 public:
  static constexpr size_t IIF_BYTES = 108;

  int32_t ReadFrameRetry(int32_t frame) override;
  int32_t ReadAndShowFrame(int32_t frame, int16_t command) override {
    if (onReadAndShowFrame) onReadAndShowFrame(frame, command);
    return FrameReadout::ReadAndShowFrame(frame, command);
  }
  // The bytes of frame n for a frame of `bytes` bytes of `width` columns.
  static std::vector<uint8_t> FrameBytes(int32_t frame, int32_t width, int64_t bytes);

  std::set<int32_t> failingReads;
  std::function<void(int32_t frame)> beforeRead;
  std::function<void(int32_t frame, int16_t command)> onReadAndShowFrame;
  std::vector<int32_t> reads;

 private:
  std::vector<uint8_t> m_buffer;
};

// Test equipment: the recording's layout in camera memory, one entry per
// recorded sequence; mode 4 of HandleImageInfo gives a frame's sequence (the
// last one whose first frame is not above it).
class LayoutFake : public TriggerDialog {
 public:
  int32_t GetSequenceCount() override { return static_cast<int32_t>(sequences.size()); }
  // The first and last frame of the current source (2 and 3).
  int32_t AccessFrameRange(int16_t mode) override { return mode == 2 ? 1 : lastFrame; }
  int32_t lastFrame = 100000;
  RecordedSequenceInfo RecordedSequence(int32_t index) override;
  int32_t HandleImageInfo(int16_t mode, int32_t& frame, int32_t& sequence, int32_t& value) override;

  // Sequences of `frames` frames each, back to back from frame 1, their
  // trigger frames `before` frames after their first.
  void Recording(int32_t count, int32_t frames, int32_t before);

  std::vector<RecordedSequenceInfo> sequences;
};
