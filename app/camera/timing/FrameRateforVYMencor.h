#pragma once

#include <cstdint>

#include "timing/SensorTimingRecord.h"

// The timing rules of camera types 6 and 7 (Vymar sensor): the frame period
// is the time of the window's lines plus a frame overhead, and the line time
// follows from the line length. Times in nanoseconds, frame rates in frames
// per second; the sensor frequency, row and frame overheads come from the
// active parameter set ("ActSensorFreq", "ROT_3000", "FOT_3000"). The type
// is CamVers.CameraType (type 7, else the type 6 rules). In compression X2
// the sensor sees twice the image width. A computation that cannot be made
// raises vb::VbError to the caller. User-interface thread only.
namespace modFrameRateforVYMencor {

// 500 / "ActSensorFreq": the time of four pixels of a type 7 line.
double PixelTimeNs();
// The row overhead of a type 7 line of width w; 0 for other types.
double LineOverheadNs(int32_t w);
// The frame overhead: type 7 (4 x fo + 28) x 4000 / a, rounded; other types
// 8000, but 320000 before the run's first line-time calculation.
int32_t FrameOverheadNs();

enum LineTimingMode : int32_t {
  LINE_TIME = 0,         // the time of `lines` lines
  LINES_IN_TIME = 1,     // the lines that fit into `time` (also into `lines`)
  LINE_LEN_IN_TIME = 2,  // the line length that fits `lines` lines into `time`
  WINDOW_RATE = 3,       // the frame rate of a window of `lines` lines
};
// The line-time arithmetic by mode; any other mode gives 0.
int32_t LineTiming(int32_t mode, int32_t& lines, int32_t w, int32_t time);

// The highest frame rate of a window, at most the camera's maximum frame
// rate, with the 2x2 mode's factor.
int32_t MaxFrameRateForWindow(int32_t w, int32_t lines);
// The most lines (a multiple of the vertical unit) that fit the frame rate;
// a rate below 1 is raised to 1 in the caller's variable.
int32_t MaxLinesForFrameRate(int32_t w, int32_t lines, int32_t& frameRate);
// The longest line (a multiple of the width unit) that fits the frame rate
// with `lines` lines; a rate below 1 is raised to 1 in the caller's
// variable.
int32_t MaxLineLenForFrameRate(int32_t w, int32_t lines, int32_t& frameRate);
// The longest exposure in microseconds: the frame period less one line and
// 4 microseconds. A frame rate of 0 fails the call (VbError 11).
int32_t MaxExposureForFrameRate(int32_t w, int32_t frameRate);
// The width raised to the minimum image width; `raw` False: the width is in
// the scale mode's units and converted on the way.
int32_t ClampToMinImageWidth(int32_t width, int16_t raw);

// Completes a fit of window and frame rate under the mode (0 the window
// kept, 1 the rate kept and the lines follow, 2 the width gives way, 3 the
// lines fitted to the memory block, 4 the window's range, 5 the rate of the
// window, 6 the longest line); the line results stay within minLines ..
// maxLines where the mode says so. Returns 0.
int32_t FitWindowTiming(int32_t mode, SensorTimingRecord& record, int32_t minLines, int32_t maxLines);

}  // namespace modFrameRateforVYMencor
