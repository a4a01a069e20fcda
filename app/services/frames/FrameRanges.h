#pragma once

#include <cstdint>

// The parameter set in force, the frame range of the current frame source
// and the frame marker of the main window.
namespace KGRAB {

// gaCamParSetIndex(gCamParCamTyp, gCamParScanMode + 1): the gaCamPar column
// of the settings in force.
int16_t GetCamParSetBase();

// The frame limited to the source's first and last frame. Below the first,
// the argument is set to the first frame; above the last, only the result
// is the last frame (the argument is kept).
int32_t LimitToSequenceRange(int32_t& frame);

// The last frame of the shown range; 0 for fewer than two frames.
int32_t LastFrameOfRange();

// Sets the main window's frame slider (minimum 1, maximum last, minimum
// first) and range labels from the source's range and returns its last
// frame; a source of fewer than two frames changes nothing.
int32_t UpdateFrameRangeControls();

// The recording flag and the main window's current frame, by mode 0 to 5.
int32_t SetFrameMarker(int16_t mode, int32_t& frame);
// SetFrameMarker with mode 5: the last frame number of the recording.
int32_t GetMarkerFrameCount();

}  // namespace KGRAB
