/*
 * Shows the effect of pixel corrections by computing them in the working copy and writing the
 * result over the frame. ApplyPixelPreview picks the correction by mode; the first three modes
 * load the frame with TakeFrame, whereas the column exchange goes on with what the working copy
 * already holds. The lists, offsets and masks come from the processing record, gains and line
 * numbers from the camera parameters. ShutterLinePreview can also be called alone and then changes
 * the working copy without touching a frame.
 */
#include <algorithm>
#include <cstring>

#include "AppState.h"
#include "CamState.h"
#include "frames/FrameRanges.h"
#include "processing/FrameProcessing.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

int64_t Width() { return Cam().glngLineLen; }
int64_t Height() { return Cam().glngNumLin; }
int64_t Size() { return Width() * Height(); }

uint8_t* Work() { return Readout().gaFrameBytes.data(); }

// The frame into the working copy; false when nothing fits.
bool TakeFrame(intptr_t frame) {
  EnsureFrameBufferSize(Cam().glngLineLen, Cam().glngNumLin);
  if (frame == 0 || Size() <= 0 || Size() > Readout().frameBytesCapacity) return false;
  if (reinterpret_cast<uint8_t*>(frame) != Work()) std::memcpy(Work(), reinterpret_cast<void*>(frame), Size());
  return true;
}

void GiveBack(intptr_t frame) {
  // Copies Size() bytes unchecked, so the caller must have compared the size with the buffer
  // first, as TakeFrame and the exchange mode do.
  if (frame != 0 && reinterpret_cast<uint8_t*>(frame) != Work()) std::memcpy(reinterpret_cast<void*>(frame), Work(), Size());
}

double Par(int row) { return App().gaCamPar(KGRAB::GetCamParSetBase(), row); }

int32_t RoundLong(double v) { return static_cast<int32_t>(vb::Round(v)); }

void BadPixels() {
  auto& p = Readout().processing;
  if (!p.gCorrectBadPixels || p.gBadPixelCount < 1) return;
  uint8_t* work = Work();
  const int64_t size = Size();
  for (int16_t i = 0; i < p.gBadPixelCount && i < static_cast<int16_t>(p.gBadPixelList.size()); ++i) {
    const int64_t pixel = p.gBadPixelList[static_cast<size_t>(i)];
    // The source is two pixels away, on a column of the same parity when the width is even, and
    // stays in the same group of eight: pixel 13 (13 % 8 = 5) takes 11, pixel 10 takes 12.
    const int64_t from = pixel % 8 >= 4 ? pixel - 2 : pixel + 2;
    if (pixel >= 0 && pixel < size && from >= 0 && from < size) work[pixel] = work[from];
  }
}

void ColumnOffsets() {
  const auto& record = Readout().processing.gColumnDetect;
  const int32_t gain = RoundLong(Par(CP_TotalGain));
  int32_t m = 1, d = 1;
  if (record.detectGain > 0 && gain > 0) {
    // The offsets were measured at detectGain and are scaled to the present gain by a whole
    // factor: measured at 2 and shown at 8, they are multiplied by 4; the other way round they are
    // divided by 4. With either gain at 0 or below they stay as they are.
    if (record.detectGain < gain) m = RoundLong(static_cast<double>(gain) / record.detectGain);
    if (record.detectGain > gain) d = RoundLong(static_cast<double>(record.detectGain) / gain);
  }
  auto scale = [&](double x) { return d > 1 ? vb::Round(x / d) : x * m; };
  double range[2], factor[2];
  for (int p = 0; p < 2; ++p) {
    range[p] = scale(record.phaseMax[static_cast<size_t>(p)] - record.phaseMin[static_cast<size_t>(p)]);
    // A range of the whole scale stretches nothing.
    factor[p] = range[p] >= 255 ? 1.0 : 255.0 / (255.0 - range[p]);
  }
  // One upper limit for both row phases, the mean of what their ranges leave. Ranges of 51 and 51
  // give 204, and with the factor 255 / 204 = 1.25 that maps back to 255.
  const double upper = vb::Round(((255 - std::min(range[0], 255.0)) + (255 - std::min(range[1], 255.0))) / 2);
  uint8_t* work = Work();
  const int64_t width = Width(), height = Height();
  for (int64_t r = 0; r < height; ++r) {
    for (int64_t c = 0; c < width; ++c) {
      uint8_t& v = work[r * width + c];
      // Pixels at full scale stay there; taking an offset off would turn them grey.
      if (v == 255) continue;
      const size_t a = static_cast<size_t>(2 * c), b = a + 1;
      // Both phases' entries of the column are averaged; entries beyond the table count as 0.
      const double sum = (a < record.colValue.size() ? record.colValue[a] : 0) + (b < record.colValue.size() ? record.colValue[b] : 0);
      const double offset = scale(vb::Round(sum / 2));
      const double shifted = std::clamp(v - offset, 0.0, upper);
      // Unequal ranges can exceed the scale, hence the cap: ranges 0 and 102 give the limit 204,
      // and 204 * 255 / 153 is 340.
      v = static_cast<uint8_t>(std::min(255.0, vb::Round(shifted * factor[r % 2])));
    }
  }
}

void ExchangeColumns() {
  const auto& record = Readout().processing.gColumnDetect;
  const bool type5 = Cam().CamVers.CameraType == CAMTYPE_KESTRA5;
  // Type 5 repeats its mask every 8 columns and chooses group A or B by row parity. The other
  // types use blocks of 16, the first 8 columns in group A and the rest in B.
  const int64_t block = type5 ? 8 : 16, distance = type5 ? 1 : 2;
  uint8_t* work = Work();
  const int64_t width = Width(), height = Height(), size = Size();
  for (int64_t r = 0; r < height; ++r) {
    for (int64_t start = r * width; start + block <= (r + 1) * width; start += block) {
      // start counts from the beginning of the frame, not of the row, so this leaves out the first
      // blocks of the frame. Columns after the last whole block of a row are not handled either.
      if (start <= 100) continue;
      for (int64_t j = 0; j < block; ++j) {
        const bool groupA = type5 ? r % 2 == 0 : j < 8;
        const int16_t mask = groupA ? record.exchangeMaskA : record.exchangeMaskB;
        const int16_t threshold = groupA ? record.exchangeThresholdA : record.exchangeThresholdB;
        if ((mask & (1 << (j % 8))) == 0) continue;
        const int64_t pixel = start + j, left = pixel - distance, right = pixel + distance;
        if (left < 0 || right >= size) continue;
        // A pixel close to its right neighbour is kept. With left 40, pixel 90, right 44 and
        // threshold 20, the difference of 46 makes it 42.
        if (std::abs(work[pixel] - work[right]) > threshold) work[pixel] = static_cast<uint8_t>((work[left] + work[right]) / 2);
      }
    }
  }
}

}  // namespace

void ShutterLinePreview() {
  if (Cam().CamVers.CameraType != CAMTYPE_KESTRA3) return;
  auto& p = Readout().processing;
  const int64_t width = Width(), height = Height();
  // The line is counted from the bottom: height 1024 and a CP_Photo of 100 give row 922.
  const int64_t row = height - (static_cast<int64_t>(vb::Round(Par(CP_Photo))) + 2);
  // The low four bits count, times the gain: value 18 at gain 3 gives 2 * 3 = 6.
  const int32_t offset = (p.gShutterLineValue & 15) * RoundLong(Par(CP_TotalGain));
  EnsureFrameBufferSize(vb::CLng(Par(CP_LineLen)), vb::CLng(Par(CP_NumLin)));
  if (row < 0 || row >= height || (row + 1) * width > Readout().frameBytesCapacity) return;
  uint8_t* line = Work() + row * width;
  for (int64_t c = 0; c < width; ++c) {
    if (line[c] == 255) continue;
    line[c] = line[c] >= offset ? static_cast<uint8_t>(line[c] - offset) : 0;
  }
}

void ApplyPixelPreview(int32_t mode, intptr_t frame) {
  auto& p = Readout().processing;
  switch (mode) {
    case PREVIEW_BAD_PIXELS:
      if (!TakeFrame(frame)) return;
      BadPixels();
      if (p.gCorrectShutterLine) ShutterLinePreview();
      break;
    case PREVIEW_MARKS:
      if (!TakeFrame(frame)) return;
      for (int16_t i = 0; i < p.gBadPixelCount && i < static_cast<int16_t>(p.gBadPixelList.size()); ++i) {
        const int64_t pixel = p.gBadPixelList[static_cast<size_t>(i)];
        if (pixel >= 0 && pixel < Size()) Work()[pixel] = 255;
      }
      break;
    case PREVIEW_COLUMN_FPN:
      if (!TakeFrame(frame)) return;
      ColumnOffsets();
      break;
    case PREVIEW_EXCHANGE:
      EnsureFrameBufferSize(Cam().glngLineLen, Cam().glngNumLin);
      if (Size() <= 0 || Size() > Readout().frameBytesCapacity) return;
      ExchangeColumns();
      break;
    default:
      return;
  }
  GiveBack(frame);
}

int32_t BayerPhase(int32_t row, int32_t column) {
  const bool evenRow = row % 2 == 0, evenColumn = column % 2 == 0;
  if (evenRow == evenColumn) return 0;
  return evenRow ? 1 : 2;
}

void ClampDetectionLines(ColumnDetectRecord& record) {
  const int32_t height = Cam().glngNumLin;
  if (record.linesWanted < 2) record.linesWanted = 2;
  // Applied after the lower limit, so the lines left below startLine have the last word.
  if (record.linesWanted >= height - record.startLine) record.linesWanted = height - record.startLine;
  if (record.framesWanted < 1) record.framesWanted = 1;
}

}  // namespace CamControl
