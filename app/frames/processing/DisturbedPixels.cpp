/*
 * Looks in the working copy gaFrameBytes for pixels that differ from a neighbour to their left by
 * at least a threshold, and shows them as squares on the picture or as marks in the pixels.
 * DoDisturbedPixelDetectSingle hands each test to DetectOnce, which scans, lists the hits,
 * displays them and then updates the counters. The scan reads the working copy as it stands, so
 * the frame must have been put there before. Square ids, accumulated hits and the list's maximum
 * stay in the processing record of FramesState between calls.
 */
#include <algorithm>
#include <cstring>

#include "CamState.h"
#include "forms/MessageBox.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/ServiceTools.h"
#include "processing/FrameProcessing.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "vb/VbError.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr int32_t kDefaultMaximum = 512;
constexpr int32_t kRed = 255;

// 64 bits wide, so that width * height and row * width + column are not computed in 32 bits.
int64_t Width() { return Cam().glngLineLen; }
int64_t Height() { return Cam().glngNumLin; }

void RemoveSquares() {
  auto& p = Readout().processing;
  for (int32_t id : p.squares) Picture().DeleteRoi(id);
  p.squares.clear();
}

// Squares of 3 x 3 around the hits: new ones added, existing ones moved,
// the rest removed.
void ShowSquares(const std::vector<int32_t>& hits) {
  // Square i goes to hit i, whichever pixel it stood on before. With a width of 1000, hit 5012 is
  // column 12, row 5, and its square starts at column 11, row 4 to have the hit in its middle.
  auto& p = Readout().processing;
  IPictureView& picture = Picture();
  const int64_t width = Width();
  for (size_t i = 0; i < hits.size(); ++i) {
    const auto column = static_cast<int32_t>(hits[i] % width), row = static_cast<int32_t>(hits[i] / width);
    if (i < p.squares.size()) {
      picture.RoiMove(p.squares[i], column - 1, row - 1, 3, 3);
    } else {
      const int32_t id = picture.AddRoi(column - 1, row - 1, 3, 3);
      picture.SetRoiColor(id, kRed);
      picture.SetRoiActiveBorder(id, true);
      p.squares.push_back(id);
    }
  }
  while (p.squares.size() > hits.size()) {
    picture.DeleteRoi(p.squares.back());
    p.squares.pop_back();
  }
}

void CopyBack(intptr_t frame) {
  const int64_t size = Width() * Height();
  // memcpy must not get overlapping ranges, so a frame that is the working copy itself is left
  // out, as is a null frame.
  if (frame != 0 && size > 0 && size <= Readout().frameBytesCapacity &&
      reinterpret_cast<uint8_t*>(frame) != Readout().gaFrameBytes.data())
    std::memcpy(reinterpret_cast<void*>(frame), Readout().gaFrameBytes.data(), static_cast<size_t>(size));
}

int32_t DetectOnce(int32_t display, intptr_t frame, int32_t maximum, uint8_t threshold, bool accumulate) {
  auto& p = Readout().processing;
  auto& test = p.gDisturbTest;
  // 0 selects the default, which is also written back to the test record.
  if (maximum == 0) maximum = test.maxHits = kDefaultMaximum;
  const bool maximumChanged = maximum != p.listMaximum;
  if (maximumChanged) {
    p.gBadPixelList.assign(static_cast<size_t>(maximum), 0);
    RemoveSquares();
    p.listMaximum = maximum;
  }
  if (!accumulate) p.accumulated.clear();
  const int64_t width = Width(), height = Height();
  // Distance to the neighbour compared: 2 stays on columns of the same parity, 1 takes the
  // adjacent pixel.
  const int64_t d = Cam().CamVers.gaFrameSourceParams[FRAME_SOURCE_CAMERA].colorMode2 == 1 ? 2 : 1;
  // The scan area, kept within the frame; row 0 holds the information field.
  int64_t top = 1, bottom = height - 1, left = d, right = width - 1;
  if (test.regionOn) {
    top = test.regionTop, bottom = static_cast<int64_t>(test.regionTop) + test.regionHeight - 1;
    // The left edge moves in by d so that the neighbour still lies in the region: left 100, width
    // 50 and d = 2 test columns 102 to 149.
    left = static_cast<int64_t>(test.regionLeft) + d, right = static_cast<int64_t>(test.regionLeft) + test.regionWidth - 1;
  }
  top = std::max<int64_t>(top, 1), bottom = std::min(bottom, height - 1);
  // With left at least d, work[i - d] stays in the row of pixel i.
  left = std::max(left, d), right = std::min(right, width - 1);
  const uint8_t* work = Readout().gaFrameBytes.data();
  // A frame larger than the buffer is not scanned and does not count as tested.
  if (width * height > Readout().frameBytesCapacity) return 0;
  std::vector<int32_t> hits;
  for (int64_t r = top; r <= bottom && static_cast<int32_t>(hits.size()) < maximum; ++r) {
    for (int64_t c = left; c <= right; ++c) {
      const int64_t i = r * width + c;
      const int difference = std::abs(work[i] - work[i - d]);
      // Threshold 0 still needs some difference. With 20, the pair 100 and 119 is no hit, 100 and
      // 120 is one.
      if (difference == 0 || difference < threshold) continue;
      hits.push_back(static_cast<int32_t>(i));
      if (static_cast<int32_t>(hits.size()) >= maximum) break;
      // Together with the loop's own step, a hit at column 10 leads on to column 12 for d = 1 and
      // to 13 for d = 2.
      c += d;  // its right neighbour at d has this hit to its left
    }
  }
  std::copy(hits.begin(), hits.end(), p.gBadPixelList.begin());
  // The count has 16 bits: 40000 hits are stored as 32767 here, while hitsLast takes the full
  // number.
  p.gBadPixelCount = static_cast<int16_t>(std::min<size_t>(hits.size(), INT16_MAX));
  ServiceTools& service = Service();
  if (!hits.empty()) {
    service.SetDetectResultLabel(4, std::to_string(hits.back() % width));
    service.SetDetectResultLabel(5, std::to_string(hits.back() / width));
  }
  const bool ring = !service.ShowNoSquareChecked();
  if (!accumulate) {
    if (display == 2) {
      // Marking alters the working copy, so it has to wait until the scan is over.
      for (int32_t i : hits) MarkPixel(i, ring);
      CopyBack(frame);
    } else if (display == 1) {
      ShowSquares(hits);
    }
  } else {
    std::vector<int32_t> merged;
    merged.reserve(p.accumulated.size() + hits.size());
    // set_union needs both inputs sorted: hits are, from the row-wise scan, and accumulated is, as
    // the result of earlier unions. 5, 9 and 9, 12 give 5, 9, 12.
    std::set_union(p.accumulated.begin(), p.accumulated.end(), hits.begin(), hits.end(), std::back_inserter(merged));
    p.accumulated = std::move(merged);
    for (int32_t i : p.accumulated) MarkPixel(i, ring);
    CopyBack(frame);
  }
  test.hitsLast = static_cast<int32_t>(hits.size());
  if (!hits.empty()) {
    ++test.framesWithHits;
    test.hitsMax = std::max(test.hitsMax, test.hitsLast);
    if (test.stopOnHit) {
      // Set before the stop call, so that whatever it runs already finds the test stopped.
      test.stopped = true;
      Main().DoStopActions();
    }
  }
  ++test.framesTested;
  if (service.TestLoopLoaded()) {
    service.SetDetectResultLabel(0, std::to_string(test.framesTested));
    service.SetDetectResultLabel(1, std::to_string(test.framesWithHits));
    service.SetDetectResultLabel(2, std::to_string(test.hitsMax));
    service.SetDetectResultLabel(3, std::to_string(test.hitsLast));
  }
  return test.hitsLast;
}

}  // namespace

// Judges each pixel by its present value in the working copy: 160 becomes 255, 161 becomes 0. The
// ring leaves the pixel itself unchanged. The frame shows the marks once the working copy is
// copied back.
void MarkPixel(int64_t index, bool ring) {
  auto& frames = Readout();
  const int64_t width = Width();
  const int64_t size = std::min<int64_t>(width * Height(), frames.frameBytesCapacity);
  uint8_t* work = frames.gaFrameBytes.data();
  auto mark = [&](int64_t i) {
    if (i >= 0 && i < size) work[i] = work[i] < 161 ? 255 : 0;
  };
  if (!ring) {
    mark(index);
    return;
  }
  for (int64_t i = index - width - 1; i <= index - width + 1; ++i) mark(i);
  mark(index - 1);
  mark(index + 1);
  for (int64_t i = index + width - 1; i <= index + width + 1; ++i) mark(i);
}

// Modes other than 0 and 1 do nothing. Exceptions end here in a message box and the result 0, the
// same as for a frame without hits.
int32_t DoDisturbedPixelDetectSingle(int32_t mode, int32_t display, intptr_t frame, int32_t maximum,
                                     uint8_t threshold, bool accumulate) {
  try {
    if (mode == 1) {
      RemoveSquares();
      return 0;
    }
    if (mode == 0) return DetectOnce(display, frame, maximum, threshold, accumulate);
  } catch (const vb::VbError& e) {
    KGRAB::ShowMsgBox("DoDisturbedPixelDetectSingle, intCmd = " + std::to_string(mode) + ": runtime-error " +
                          vb::Str(e.Number()) + ", " + e.what(),
                      0, "");
  } catch (const std::exception& e) {
    KGRAB::ShowMsgBox("DoDisturbedPixelDetectSingle, intCmd = " + std::to_string(mode) + ": runtime-error " +
                          vb::Str(0) + ", " + e.what(),
                      0, "");
  }
  return 0;
}

}  // namespace CamControl
