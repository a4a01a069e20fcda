/*
 * Derives a brightness offset for each image column from camera frames, in repeated rounds.
 * ColumnDetectionStep is a state machine that its caller runs again and again: stage 1 resets the
 * counters, stage 2 prepares a round, stage 3 adds up one frame per call. When enough frames are
 * in, Statistics turns the sums into means and Offsets turns the means into offsets; then the
 * stage goes back to 2 or ends at 4. Even and odd lines are kept apart throughout, with line phase
 * p of column c at index p + 2 * c.
 */
#include <algorithm>

#include "AppState.h"
#include "CamState.h"
#include "channel/SerialTransport.h"
#include "channel/WaitService.h"
#include "commands/ReplyParsing.h"
#include "frames/FrameRanges.h"
#include "memory/MemoryRequest.h"
#include "neighbours/Neighbours.h"
#include "neighbours/ServiceTools.h"
#include "processing/FrameProcessing.h"
#include "readout/FramesState.h"
#include "registers/CorrectionCommands.h"
#include "requests/SkipOnFault.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

constexpr int32_t kMaxIterations = 16;
constexpr int32_t kSpreadDone = 4;
constexpr int16_t kMaxOffset = 63;

int32_t RoundLong(double v) { return static_cast<int32_t>(vb::Round(v)); }

// The column table read back from the camera (request 235) into the
// correction table.
void ReadColumnTable() {
  std::string text = " ";
  int32_t value1 = 0, value2 = 0;
  DoMemoryRequest(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_READ_COLUMN_TABLE, value1, value2, text);
  HexStringToByteTable(text, 0);
}

// Step 4: the means, the extremes per row phase and per Bayer phase.
void Statistics(ColumnDetectRecord& r) {
  const int32_t width = r.width;
  std::array<int64_t, 2> sum{};
  for (int32_t c = 0; c < width; ++c) {
    for (int p = 0; p < 2; ++p) {
      // The sum is replaced by its mean in place: 1000 over 8 lines becomes 125. A phase without
      // lines gives 0 instead of a division by zero.
      int32_t& value = r.colValue[static_cast<size_t>(p + 2 * c)];
      const int32_t lines = r.lineCount[static_cast<size_t>(p)];
      value = lines > 0 ? RoundLong(static_cast<double>(value) / lines) : 0;
      // The comma keeps value and column together under one condition. The strict comparison means
      // that the first of several equal columns is recorded.
      if (value < r.phaseMin[static_cast<size_t>(p)]) r.phaseMin[static_cast<size_t>(p)] = value, r.phaseMinColumn[static_cast<size_t>(p)] = c;
      if (value > r.phaseMax[static_cast<size_t>(p)]) r.phaseMax[static_cast<size_t>(p)] = value, r.phaseMaxColumn[static_cast<size_t>(p)] = c;
      sum[static_cast<size_t>(p)] += value;
      const size_t k = static_cast<size_t>(BayerPhase(p, c));
      r.bayerMin[k] = std::min(r.bayerMin[k], value);
      r.bayerMax[k] = std::max(r.bayerMax[k], value);
    }
  }
  for (int p = 0; p < 2; ++p) r.phaseMean[static_cast<size_t>(p)] = width > 0 ? static_cast<int32_t>(sum[static_cast<size_t>(p)] / width) : 0;
}

// Step 5: the offsets; the spread of the stored ones (types other than 5).
int32_t Offsets(ColumnDetectRecord& r) {
  const bool type5 = Cam().CamVers.CameraType == CAMTYPE_KESTRA5;
  const bool bayer = Cam().CamVers.gaFrameSourceParams[FRAME_SOURCE_CAMERA].colorMode2 == 1;
  r.columnOffset.assign(static_cast<size_t>(2 * r.width), 0);
  int32_t largest = -kMaxOffset, smallest = kMaxOffset;
  for (int32_t c = 0; c < r.width; ++c) {
    for (int p = 0; p < 2; ++p) {
      const size_t k = bayer ? static_cast<size_t>(BayerPhase(p, c)) : 0;
      int32_t& value = r.colValue[static_cast<size_t>(p + 2 * c)];
      // The offset is the distance to the middle of the extremes: with 100 and 120 the middle is
      // 110, and a column mean of 104 gives +6. From here on colValue holds distances, no longer
      // means.
      value = (r.bayerMin[k] + r.bayerMax[k]) / 2 - value;
    }
    if (type5) {
      for (int p = 0; p < 2; ++p) {
        r.columnOffset[static_cast<size_t>(p + 2 * c)] =
            static_cast<int16_t>(std::min<int32_t>(r.colValue[static_cast<size_t>(p + 2 * c)], kMaxOffset));
      }
    } else {
      // Both line phases share one offset, their average: 6 and 4 give 5, while 70 and 80 give 75
      // and are cut to 63. It goes into the even slot, and the odd slot keeps its 0.
      const auto offset = static_cast<int16_t>(std::min<int32_t>(
          RoundLong((r.colValue[static_cast<size_t>(2 * c)] + r.colValue[static_cast<size_t>(2 * c + 1)]) / 2.0), kMaxOffset));
      r.columnOffset[static_cast<size_t>(2 * c)] = offset;
      largest = std::max<int32_t>(largest, offset);
      smallest = std::min<int32_t>(smallest, offset);
    }
  }
  // The fixed 255 is never below kSpreadDone, so this camera type runs through all kMaxIterations
  // rounds.
  return type5 ? 255 : largest - smallest;
}

}  // namespace

void HexStringToByteTable(const std::string& text, int32_t start) {
  auto& table = App().gudtCorrectionTable.bytes;
  // This is the last index, not a count: "0A0B" gives 4 / 2 - 1 = 1, so pairs 0 and 1 are read. An
  // empty text gives -1 and writes no entry.
  const int64_t pairs = static_cast<int64_t>(vb::Round(text.size() / 2.0 - 1));
  for (int64_t i = 0; i <= pairs; ++i) {
    // Byte offset start + 2i of the values: the low byte of value (start + 2i) / 2.
    const int64_t at = (start + 2 * i) / 2;
    if (at < 0 || at >= static_cast<int64_t>(table.size())) break;
    const int16_t value = static_cast<int16_t>(HexToLong(text, static_cast<int16_t>(2 * i + 1), 2));
    // Only the low byte is replaced: an entry of 0x1234 that receives "FF" becomes 0x12FF.
    table[static_cast<size_t>(at)] = static_cast<int16_t>((table[static_cast<size_t>(at)] & ~0xFF) | (value & 0xFF));
  }
  Readout().processing.correctionByteCount = static_cast<int32_t>(vb::Round(text.size() / 2.0));
}

void ColumnDetectionStep(int32_t& stage, ColumnDetectRecord& r) {
  auto& p = Readout().processing;
  // Lets the given number of calls pass without work: a value of 3 skips the next three.
  if (p.gDetectBusy > 0) {
    --p.gDetectBusy;
    return;
  }
  const auto& cam = Cam();
  const int32_t width = cam.glngLineLen, height = cam.glngNumLin;
  if (stage == 1) {
    p.columnIterations = 0;
    SkipQuietly([&] { Service().SetAproxiCyclesLabel("0"); });
    p.lastSpread = 255;
    stage = 2;
  }
  // Not an else branch: stage 1 falls through, so reset and preparation happen in the same call.
  if (stage == 2) {
    r.detectGain = static_cast<int16_t>(RoundLong(App().gaCamPar(KGRAB::GetCamParSetBase(), CP_TotalGain)));
    r.framesDone = 0;
    r.width = width;
    r.lineCount = {};
    r.phaseMean = {};
    r.phaseMax = {};
    r.phaseMinColumn = {};
    r.phaseMaxColumn = {};
    // The minima start at the largest value a byte pixel can have, so a smaller mean replaces
    // them.
    r.phaseMin = {255, 255};
    r.bayerMax = {};
    r.bayerMin = {255, 255, 255};
    ClampDetectionLines(r);
    r.linesUsed = r.linesWanted;
    if (r.linesUsed < height) r.startLine = std::max(1, RoundLong((height - r.linesUsed) / 2.0));
    r.colValue.assign(static_cast<size_t>(2 * std::max(width, 0)), 0);
    if (p.columnIterations == 0) SkipQuietly([] { Service().showColDetectionResults(); });
    stage = 3;
    return;
  }
  if (stage != 3) return;
  const uint8_t* frame = Readout().gaFrameBytes.data();
  for (int32_t line = r.startLine; line < r.startLine + r.linesUsed && line < height; ++line) {
    // The phase follows the line number in the frame, not the place in the band, so it stays the
    // same wherever the band starts.
    const int phase = line % 2;
    ++r.lineCount[static_cast<size_t>(phase)];
    const uint8_t* row = frame + static_cast<int64_t>(line) * width;
    // The second limit protects colValue, which was sized in stage 2, should the line length have
    // grown since then.
    for (int32_t c = 0; c < width && c < r.width; ++c) r.colValue[static_cast<size_t>(phase + 2 * c)] += row[c];
  }
  // Sums and line counts go on growing over the frames, so the later means cover all of them.
  if (++r.framesDone < r.framesWanted) return;
  Statistics(r);
  const int32_t spread = Offsets(r);
  ++p.columnIterations;
  SkipQuietly([&] { Service().SetAproxiCyclesLabel(std::to_string(p.columnIterations)); });
  SkipQuietly([] { Service().showColDetectionResults(); });
  // A spread of 3 ends the search and a spread of 4 goes on, until the limit on rounds stops it.
  if (spread < kSpreadDone || p.columnIterations >= kMaxIterations) {
    ReadColumnTable();
    SkipQuietly([] { Service().ActivateExchangeColumns(true); });
    SendLocked(cam.gCommandPort, BuildCorrectionSwitchCommand(vb::VB_TRUE, vb::VB_TRUE), 0);
    // Later calls find neither stage 1, 2 nor 3 and return without touching the record.
    stage = 4;
    return;
  }
  p.lastSpread = static_cast<int16_t>(spread);
  ReadColumnTable();
  SendLocked(cam.gCommandPort, BuildColumnCorrectionCommand("o"), 0);
  Waits().Sleep(1000);
  // The next round has to pass through stage 2, since colValue now holds offsets and must be
  // zeroed before new pixels are added.
  stage = 2;
}

}  // namespace CamControl
