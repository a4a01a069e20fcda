#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The records of the service tools' frame processing that the dead-pixel
// tool and the endurance test share with it: the column pass of the
// dead-pixel tool (gColumnDetect) and the disturbed-pixel test of the
// endurance test (gDisturbTest). Plain values in FramesState; user-interface
// thread only.
struct ColumnDetectRecord {
  // Per column c and row phase p at p + 2c: the sums, then the means, then
  // the offsets.
  std::vector<int32_t> colValue;
  std::array<int32_t, 2> lineCount{};
  int32_t width = 0;
  int32_t startLine = 0;
  int32_t linesWanted = 0;
  int32_t framesWanted = 0;
  int32_t framesDone = 0;
  std::array<int32_t, 2> phaseMean{};
  std::array<int32_t, 2> phaseMin{};
  std::array<int32_t, 2> phaseMax{};
  std::array<int32_t, 2> phaseMinColumn{};
  std::array<int32_t, 2> phaseMaxColumn{};
  int32_t linesUsed = 0;
  std::array<int32_t, 3> bayerMin{};
  std::array<int32_t, 3> bayerMax{};
  // The offsets sent to the camera (at most 63) at p + 2c.
  std::vector<int16_t> columnOffset;
  int16_t detectGain = 0;
  int16_t exchangeMaskA = 0, exchangeMaskB = 0, exchangeThresholdA = 0, exchangeThresholdB = 0;
};

struct DisturbTestRecord {
  bool enabled = false, clearOnce = false, stopOnHit = false, stopped = false, accumulate = false;
  int32_t maxHits = 0;  // 0 means 512
  uint8_t threshold = 0;
  int32_t display = 0;  // 1 squares on the picture, 2 marks in the pixels
  int32_t framesTested = 0, framesWithHits = 0, hitsLast = 0, hitsMax = 0;
  int32_t regionLeft = 0, regionTop = 0, regionWidth = 0, regionHeight = 0;
  bool regionOn = false;
};

// The switches, parameters and lists of the frame processing.
struct FrameProcessingState {
  int32_t gPixelDetectStage = 0;
  std::vector<int32_t> gBadPixelList;
  int16_t gBadPixelCount = 0;
  int32_t gBadPixelWanted = 0;
  int32_t gDetectFrames = 0;
  int32_t gDetectPercent = 0;
  int32_t gDetectStartIndex = 0;
  int32_t gShutterLineValue = 0;
  int32_t gDetectBusy = 0;
  bool gShowBadPixels = false, gCorrectBadPixels = false, gCorrectShutterLine = false, gCorrectColumnFPN = false,
       gCorrectExchangeColumns = false;
  ColumnDetectRecord gColumnDetect;
  DisturbTestRecord gDisturbTest;
  // The camera value block's loop counters: the column pass's iterations,
  // the hot-pixel matrix (wanted x frames), the last offset spread (255
  // none yet), the hot-pixel frames done; the endurance test's squares and
  // its accumulated hits (sorted, any size).
  int32_t columnIterations = 0;
  std::vector<int32_t> hotPixelMatrix;
  int16_t lastSpread = 255;
  int16_t hotPixelFramesDone = 0;
  std::vector<int32_t> squares;
  std::vector<int32_t> accumulated;
  int32_t listMaximum = 0;
  // The column table's bytes read back (correctionByteCount).
  int32_t correctionByteCount = 0;
};
