#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "processing/ProcessingRecords.h"

// The per-frame work of the service tools on the working copy gaFrameBytes
// of a frame just taken into the program (glngLineLen x glngNumLin bytes,
// the information field first), switched on by the dead-pixel tool and the
// endurance test through FramesState's `processing` record: previews of the
// camera's pixel corrections, the hot-pixel and column passes, the
// disturbed-pixel test. A step that changes pixels copies the working copy
// back over the frame. Pixels that would lie outside the frame are skipped.
// User-interface thread only.
namespace CamControl {

enum PixelPreviewMode : int32_t {
  PREVIEW_BAD_PIXELS = 0,  // listed pixels replaced, then the shutter line
  PREVIEW_MARKS = 2,       // listed pixels set to 255
  PREVIEW_COLUMN_FPN = 3,  // column offsets taken off, the range stretched
  PREVIEW_EXCHANGE = 4,    // masked columns replaced by their neighbours' mean
};

void ApplyPixelPreview(int32_t mode, intptr_t frame);
// Camera type 3: the shutter line's offset taken off its pixels.
void ShutterLinePreview();

// 0 when both are even or both odd, 1 for an even row and odd column, 2 for
// an odd row and even column.
int32_t BayerPhase(int32_t row, int32_t column);
// linesWanted within 2 .. height - startLine, framesWanted at least 1.
void ClampDetectionLines(ColumnDetectRecord& record);
// One frame of the column pass (stages 1 to 3; 4 when it is done).
void ColumnDetectionStep(int32_t& stage, ColumnDetectRecord& record);
// The hex pairs of `text` as bytes into the low bytes of the correction
// table from entry `start` on, every other entry; their count kept.
void HexStringToByteTable(const std::string& text, int32_t start);

// The `wanted` (0: 64) brightest pixels from `start` on into gBadPixelList.
void FindBrightestPixels(int32_t mode, int32_t& wanted, int32_t start);
// One frame of the hot-pixel pass: -1 while it accumulates, 0 when the
// list is made.
int32_t DetectHotPixels(int32_t mode, int32_t& wanted, int32_t start);

// One frame of the disturbed-pixel test (mode 0; the number of hits), or
// its squares removed (mode 1).
int32_t DoDisturbedPixelDetectSingle(int32_t mode, int32_t display, intptr_t frame, int32_t maximum,
                                     uint8_t threshold, bool accumulate);
// The pixel, or with `ring` its eight neighbours, set to contrast (255
// below 161, else 0).
void MarkPixel(int64_t index, bool ring);

}  // namespace CamControl
