#pragma once

#include <cstdint>

// The caller's place in the play list; the caller owns it and passes the
// same record to every step.
struct PlayListCursor {
  int32_t entry = 0;
  int32_t currentFrame = 0;
  int16_t fresh = 0;  // 1 right after the start
};

namespace KGRAB {

constexpr int16_t PLAY_FORWARD = 4;

// Mode 0 starts the cursor (first entry forward, last entry backward) and
// sets first and last to the lowest and highest positive frame of the list
// (0 and 0 for an empty list); the result is 0. Any other mode steps: the
// next frame in direction 4 (forward) or any other (backward); mode 1 ends
// with 0 after the list, other modes start over at the start entry. An
// empty list gives 0.
int32_t NextPlayListFrame(PlayListCursor& cursor, int16_t mode, int16_t direction, int32_t& firstFrame,
                          int32_t& lastFrame);

// The frames a cursor's steps forward (mode 1) will still give, counted on a
// copy: what a save of the play list asks for.
int64_t PlayListFramesAhead(PlayListCursor cursor);

}  // namespace KGRAB
