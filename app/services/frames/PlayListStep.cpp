/*
 * Walks the play list kept in AppState one frame per call, with the caller's cursor as the only
 * memory between calls. A cursor is started with mode 0 and then stepped; entries count from 1,
 * and one whose end is not positive is a single frame.
 */
#include "PlayListStep.h"

#include <algorithm>

#include "AppState.h"

namespace KGRAB {

namespace {

void StartCursor(const PlayList& list, PlayListCursor& cursor, int16_t direction, int32_t& first, int32_t& last) {
  cursor.entry = direction == PLAY_FORWARD ? 1 : list.count;
  cursor.currentFrame = 0;
  cursor.fresh = 1;
  if (list.count <= 0) {
    first = 0;
    last = 0;
    return;
  }
  first = list.fromFrame[1];
  last = list.fromFrame[1];
  for (int i = 1; i <= list.count; ++i) {
    for (int32_t v : {list.fromFrame[i], list.toFrame[i]}) {
      // Skips the 0 that ends a single frame, so (17, 0) and (300, 280) give 17 and 300.
      if (v <= 0) continue;
      if (v < first || first <= 0) first = v;
      if (v > last) last = v;
    }
  }
}

}  // namespace

int32_t NextPlayListFrame(PlayListCursor& cursor, int16_t mode, int16_t direction, int32_t& firstFrame,
                          int32_t& lastFrame) {
  const PlayList& list = App().gudtPlayList;
  if (mode == 0) {
    StartCursor(list, cursor, direction, firstFrame, lastFrame);
    return 0;
  }
  const bool forward = direction == PLAY_FORWARD;
  const int32_t step = forward ? 1 : -1;
  const int32_t count = list.count;
  const int32_t startEntry = forward ? 1 : count;
  int32_t move = 0;
  bool wrapped = false;
  for (;;) {
    cursor.entry += move;
    if (cursor.entry < 1 || cursor.entry > count) {
      if (mode == 1 || count <= 0 || wrapped) {
        cursor.fresh = 0;
        return 0;
      }
      // Over the end: the cursor stands on the start entry as just arrived.
      cursor.entry = startEntry;
      wrapped = true;
      // A non-zero move counts as an arrival, so the start entry gives its opening frame again.
      move = step;
    }
    const bool arrived = move != 0 || cursor.fresh != 0;
    const int32_t from = list.fromFrame[cursor.entry];
    const int32_t to = list.toFrame[cursor.entry];
    if (to > 0) {
      if (arrived) {
        // Backward begins at the entry's end: 120-250 starts at 250, and 300-280 starts at 280 and
        // climbs to 300.
        cursor.currentFrame = forward ? from : to;
        cursor.fresh = 0;
        return cursor.currentFrame;
      }
      // Forward runs towards the last frame, backward towards the first; a
      // step past either end of the range (also past the largest frame
      // number) leaves the entry.
      const int32_t towardsTo = to >= from ? 1 : -1;
      // Added in 64 bits, as a step from the largest 32-bit frame number would overflow.
      const int64_t next = int64_t{cursor.currentFrame} + (forward ? towardsTo : -towardsTo);
      if (next >= std::min(from, to) && next <= std::max(from, to)) {
        cursor.currentFrame = static_cast<int32_t>(next);
        cursor.fresh = 0;
        return cursor.currentFrame;
      }
    } else if (arrived) {
      cursor.fresh = 0;
      return from;
    }
    // The single frame or range is used up; the next pass arrives at the neighbouring entry.
    move = step;
  }
}

// The cursor is a copy, so the caller's place stays put. Counting ends at the first result that is
// not positive; a fresh cursor on 120-250 alone gives 131.
int64_t PlayListFramesAhead(PlayListCursor cursor) {
  int64_t count = 0;
  int32_t lowest = 0, highest = 0;
  while (NextPlayListFrame(cursor, 1, PLAY_FORWARD, lowest, highest) > 0) ++count;
  return count;
}

}  // namespace KGRAB
