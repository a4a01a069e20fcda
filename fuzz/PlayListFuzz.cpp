// The play list comes from what operators type into the play dialog's list
// box (and from the lists the file and AVI dialogs mirror): entries of any
// text must become rows without harm, and stepping through any table of rows,
// forward and backward, once or in a loop, must return only frames the table
// holds (or 0), never running past the largest frame number.
//
// Input: the list box's entries, one per line, up to a 0 byte; after it one
// byte per step: 0 starts the cursor again, odd bytes step once through the
// list, even ones in a loop; bit 1 set plays backward.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "AppState.h"
#include "frames/PlayListEntry.h"
#include "frames/PlayListStep.h"

namespace {

constexpr size_t kMaxSteps = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t end = std::min(bytes.find('\0'), bytes.size());

  // The entries, as the dialog stores them.
  PlayList& list = App().gudtPlayList;
  list = PlayList{};
  int64_t low = INT64_MAX, high = INT64_MIN, lowest = INT64_MAX, highest = 0;
  for (size_t start = 0; start < end && list.count < PlayList::MAX_ENTRIES;) {
    const size_t stop = std::min(bytes.find('\n', start), end);
    std::string entry = bytes.substr(start, stop - start);
    const bool single = entry.find('-') == std::string::npos;
    const KGRAB::PlayListRow row = KGRAB::ReadPlayListEntry(entry);
    if (single && (row.from == 0 || row.to != 0 || entry.empty())) std::abort();
    ++list.count;
    list.fromFrame[static_cast<size_t>(list.count)] = row.from;
    list.toFrame[static_cast<size_t>(list.count)] = row.to;
    const int64_t far = row.to > 0 ? row.to : row.from;
    low = std::min({low, int64_t{row.from}, far});
    high = std::max({high, int64_t{row.from}, far});
    for (int64_t v : {int64_t{row.from}, int64_t{row.to}}) {
      if (v <= 0) continue;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    start = stop + 1;
  }

  // The steps.
  PlayListCursor cursor;
  int32_t first = -1, last = -1;
  int16_t direction = KGRAB::PLAY_FORWARD;
  KGRAB::NextPlayListFrame(cursor, 0, direction, first, last);
  for (size_t i = end + 1; i < size && i - end <= kMaxSteps; ++i) {
    const uint8_t step = data[i];
    direction = (step & 2) != 0 ? int16_t{3} : KGRAB::PLAY_FORWARD;
    if (step == 0) {
      if (KGRAB::NextPlayListFrame(cursor, 0, direction, first, last) != 0) std::abort();
      if (list.count > 0 && highest > 0 && (first != lowest || last != highest)) std::abort();
      continue;
    }
    const int16_t mode = (step & 1) != 0 ? int16_t{1} : int16_t{-1};
    const int32_t frame = KGRAB::NextPlayListFrame(cursor, mode, direction, first, last);
    if (frame == 0) continue;
    if (frame < low || frame > high) std::abort();
    if (cursor.entry < 1 || cursor.entry > list.count) std::abort();
  }
  return 0;
}
