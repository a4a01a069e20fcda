/*
 * Stands in for camera memory and for the recording's layout with data that can be computed in
 * advance. CameraMemoryFake builds a frame from its number and the current parameter set and
 * publishes the buffer's address; LayoutFake answers sequence queries from a table that Recording
 * fills.
 */
#include "testing/CameraMemoryFake.h"

#include "AppState.h"
#include "frames/FrameRanges.h"
#include "params/CamParTable.h"

std::vector<uint8_t> CameraMemoryFake::FrameBytes(int32_t frame, int32_t width, int64_t bytes) {
  std::vector<uint8_t> data(static_cast<size_t>(bytes), 0);
  for (int i = 0; i < 4 && static_cast<size_t>(i) < data.size(); ++i)
    data[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(frame) >> (8 * i));
  const char marker[] = "IIF!";
  for (size_t i = 0; i < 4 && 4 + i < data.size(); ++i) data[4 + i] = static_cast<uint8_t>(marker[i]);
  // With width 640, byte 108 is row 0, column 108, so frame 1 gives 756 + 11 = 767, stored as 255
  // after the cut to 8 bits.
  for (size_t i = IIF_BYTES; i < data.size(); ++i) {
    const size_t row = i / static_cast<size_t>(width), column = i % static_cast<size_t>(width);
    data[i] = static_cast<uint8_t>(row * 3 + column * 7 + static_cast<size_t>(frame) * 11);
  }
  return data;
}

int32_t CameraMemoryFake::ReadFrameRetry(int32_t frame) {
  if (beforeRead) beforeRead(frame);
  // Noted before the failure check, so failed attempts count as reads too.
  reads.push_back(frame);
  if (failingReads.count(frame) != 0) return -50;
  const int16_t set = KGRAB::GetCamParSetBase();
  const int32_t width = static_cast<int32_t>(App().gaCamPar(set, CP_LineLen));
  const int64_t bytes = static_cast<int64_t>(width) * static_cast<int64_t>(App().gaCamPar(set, CP_NumLin));
  m_buffer = FrameBytes(frame, width, bytes);
  // The address points into m_buffer and holds only until the next successful read replaces it.
  SetStoreFrameAddress(reinterpret_cast<intptr_t>(m_buffer.data()));
  return 0;
}

TriggerDialog::RecordedSequenceInfo LayoutFake::RecordedSequence(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(sequences.size())) return {};
  return sequences[static_cast<size_t>(index)];
}

int32_t LayoutFake::HandleImageInfo(int16_t mode, int32_t& frame, int32_t& sequence, int32_t& value) {
  (void)value;
  if (mode == 4) {
    sequence = 0;
    for (size_t i = 0; i < sequences.size(); ++i) {
      // The loop runs to the end so that the last match wins: with first frames 1, 101 and 201,
      // frame 150 gives index 1. A frame before all sequences gives 0.
      if (sequences[i].lngFirstFrame <= frame) sequence = static_cast<int32_t>(i);
    }
  }
  return 0;
}

void LayoutFake::Recording(int32_t count, int32_t frames, int32_t before) {
  sequences.clear();
  for (int32_t i = 0; i < count; ++i) {
    RecordedSequenceInfo s;
    s.lngFirstFrame = 1 + i * frames;
    s.lngFrames = frames;
    s.lngFramesBeforeTrigger = before;
    // With 100 frames each and 40 before the trigger, the second sequence starts at 101 and
    // triggers at 141.
    s.lngTriggerFrame = s.lngFirstFrame + before;
    s.dblRefTime = 1e6 * (i + 1);
    sequences.push_back(s);
  }
}
