/*
 * Finds the brightest pixels of the working copy, and over several frames those that are bright
 * again and again. DetectHotPixels is called once per frame: it lets FindBrightestPixels fill
 * gBadPixelList, stores that list as one row of hotPixelMatrix, and after the last frame replaces
 * it with the pixels found often enough. The progress is kept in the processing record, so a pass
 * spans calls, and wanted should stay the same during it because it sets the row length.
 */
#include <algorithm>
#include <map>

#include "CamState.h"
#include "processing/FrameProcessing.h"
#include "readout/FramesState.h"

namespace CamControl {

namespace {

constexpr int32_t kDefaultWanted = 64;

}  // namespace

void FindBrightestPixels(int32_t mode, int32_t& wanted, int32_t start) {
  if (mode != 0) return;
  auto& p = Readout().processing;
  if (wanted == 0) wanted = kDefaultWanted;
  // Run before the search so that the shutter line's offset does not make its pixels look bright.
  ShutterLinePreview();
  p.gBadPixelList.assign(static_cast<size_t>(std::max(wanted, 0)), 0);
  p.gBadPixelCount = 0;
  const auto& frames = Readout();
  const uint8_t* frame = frames.gaFrameBytes.data();
  const int64_t size = std::min<int64_t>(static_cast<int64_t>(Cam().glngLineLen) * Cam().glngNumLin,
                                         frames.frameBytesCapacity);
  auto& list = p.gBadPixelList;
  size_t darkest = 0;
  for (int64_t i = std::max(start, 0); i < size; ++i) {
    // The first pixels fill the list unseen; from then on a brighter pixel replaces the darkest
    // entry. The list is therefore not sorted by brightness.
    if (p.gBadPixelCount < wanted) {
      list[static_cast<size_t>(p.gBadPixelCount++)] = static_cast<int32_t>(i);
      if (p.gBadPixelCount == wanted) {
        darkest = 0;
        for (size_t k = 1; k < list.size(); ++k)
          if (frame[list[k]] < frame[list[darkest]]) darkest = k;
      }
      continue;
    }
    // On a tie the earlier pixel stays. With 3 wanted, the values 10, 50, 20, 50, 20 end as 50,
    // 50, 20: the second 50 replaces the 10, the last 20 replaces nothing.
    if (frame[i] <= frame[list[darkest]]) continue;
    list[darkest] = static_cast<int32_t>(i);
    // The darkest again: from the changed entry on to any strictly darker.
    size_t next = darkest;
    for (size_t k = 0; k < list.size(); ++k)
      if (frame[list[k]] < frame[list[next]]) next = k;
    darkest = next;
  }
}

int32_t DetectHotPixels(int32_t mode, int32_t& wanted, int32_t start) {
  auto& p = Readout().processing;
  // Calls made while the busy count runs down are passed over and add nothing to the matrix.
  if (p.gDetectBusy > 0) {
    --p.gDetectBusy;
    return -1;
  }
  if (wanted == 0 && mode != 0) return 0;
  const int32_t frames = std::max(p.gDetectFrames, 1);
  int32_t count = wanted == 0 ? kDefaultWanted : wanted;
  if (p.hotPixelFramesDone == 0) p.hotPixelMatrix.assign(static_cast<size_t>(count) * frames, -1);
  FindBrightestPixels(mode, wanted, start);
  count = wanted;
  for (int32_t k = 0; k < count && k < static_cast<int32_t>(p.gBadPixelList.size()); ++k) {
    const size_t at = static_cast<size_t>(p.hotPixelFramesDone) * count + static_cast<size_t>(k);
    if (at < p.hotPixelMatrix.size()) p.hotPixelMatrix[at] = p.gBadPixelList[static_cast<size_t>(k)];
  }
  if (++p.hotPixelFramesDone < frames) return -1;
  // The distinct pixels with the number of frames each was among the
  // brightest, in order of first appearance.
  std::vector<std::pair<int32_t, int32_t>> seen;
  std::map<int32_t, size_t> where;
  for (int32_t index : p.hotPixelMatrix) {
    if (index < 0) continue;
    const auto found = where.find(index);
    if (found == where.end()) {
      where[index] = seen.size();
      seen.emplace_back(index, 1);
    } else {
      ++seen[found->second].second;
    }
  }
  const uint8_t* frame = Readout().gaFrameBytes.data();
  p.gBadPixelList.assign(static_cast<size_t>(count), 0);
  p.gBadPixelCount = 0;
  // Frames a pixel may miss, rounded down: 10 frames at 75 percent give 2, so 8 of 10 are enough.
  const int32_t misses = frames * (100 - p.gDetectPercent) / 100;
  // Pixels present in every frame come first, then those with one miss, and so on, so a full list
  // drops the less constant ones. A pixel that is 0 in the current working copy is left out.
  for (int32_t k = 0; k <= misses && p.gBadPixelCount < count; ++k) {
    for (const auto& [index, hits] : seen) {
      if (hits != frames - k || frame[index] == 0) continue;
      p.gBadPixelList[static_cast<size_t>(p.gBadPixelCount++)] = index;
      if (p.gBadPixelCount >= count) break;
    }
  }
  // Lets the next call start a new pass with a fresh matrix.
  p.hotPixelFramesDone = 0;
  return 0;
}

}  // namespace CamControl
