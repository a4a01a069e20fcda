#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The layout of a recording in camera memory as the trigger module keeps it
// (gudtImageInfo): the copy of the information field's layout words, the
// frame geometry and counts, and one SequenceLayout per ring. Addresses and
// sizes are in camera-memory units, frame numbers 1-based over the whole
// recording, sequence indexes 0-based. Booleans are 16-bit, True -1.
// User-interface thread only; the rest of the application reads and writes
// it directly.

// The bytes of a frame's information field that the layout reader reads.
namespace iif {
constexpr size_t BYTES = 108;
constexpr size_t TAKE_INFO16 = 16;       // 1 byte, types 6 and 7
constexpr size_t TAKE_FRAME_RATE = 17;   // 3 bytes, types 6 and 7
constexpr size_t TAKE_LEFT = 20;         // 2 bytes, types 6 and 7 from FPGA 4.7
constexpr size_t TAKE_TOP = 22;          // 2 bytes, same
constexpr size_t TIME_CODE = 25;         // 7 bytes of IRIG-B time code
constexpr size_t TIME_CODE_BYTES = 7;
constexpr size_t WRITE_POINTERS = 32;    // 16 x 4 bytes
constexpr size_t MEM_CONTROL = 96;       // 4 bytes, the ":R1" word
constexpr size_t RING_SIZE = 100;        // 4 bytes
constexpr size_t POST_TRIGGER = 104;     // 4 bytes, coded frames after the trigger
constexpr uint32_t WRAPPED_BIT = 0x80000000u;
}  // namespace iif

constexpr int MAX_SEQUENCES = 16;

struct SequenceLayout {
  int32_t lngStart = 0;
  int32_t lngEnd = 0;
  int32_t lngFrames = 0;
  int32_t lngFirstFrame = 0;
  int32_t lngWritePos = 0;
  int32_t lngFramesBeforeTrigger = 0;
  int32_t lngTriggerFrame = 0;
  int16_t bolWrapped = 0;
  int16_t bolTrailerMode = 0;
  int16_t bolRefTimePending = 0;
  double dblRefTime = 0;
};

struct ImageInfo {
  std::array<int32_t, MAX_SEQUENCES> alngWritePointer{};
  int32_t lngMemControl = 0;
  int32_t lngRingSize = 0;
  int32_t lngPostTriggerValue = 0;
  int32_t lngRecLineLen = 0;
  int32_t lngRecNumLin = 0;
  int32_t lngRecFrameSize = 0;
  int32_t lngRecSeqCount = 0;
  int32_t lngRecFrameCount = 0;
  int32_t lngRecFramesAfterTrigger = 0;
  int32_t lngRecFramesInSeqMax = 0;
  int32_t lngRecMemorySize = 0;
  std::array<SequenceLayout, MAX_SEQUENCES> audtSeq{};
};
