#pragma once

#include <array>
#include <cstdint>

#include "layout/ImageInfo.h"

// The sequence bar's record (gudtSeqBar): the highlighted sequence, the
// first and last frame of the range in use per frame source (0 camera, 1
// bitmap files, 2 raw sequence file, 3 SD card) and the share of a ring
// recorded before the trigger (0: none known yet).
struct SequenceBarRecord {
  int16_t intCurrentSeq = 0;
  std::array<int32_t, 4> alngFirstFrame{};
  std::array<int32_t, 4> alngLastFrame{};
  double dblFramesBeforeRelative = 0;
};

// The module-level state of the trigger module (module trigger): the
// recording layout and, as the module grows, its frame ranges and flags,
// under their own names in one record. Everything runs on the
// user-interface thread; there is no lock. Tests start each case from a
// fresh record (and a fresh trigger dialog model) with ResetTriggerState().
struct TriggerState {
  ImageInfo gudtImageInfo;
  SequenceBarRecord gudtSeqBar;
  // True (-1) while the range in view is the current sequence's only.
  int16_t gbolSingleSequence = 0;
};

TriggerState& Trig();
void ResetTriggerState();
