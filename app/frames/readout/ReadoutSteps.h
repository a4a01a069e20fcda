#pragma once

#include <cstdint>
#include <string>

#include "readout/ReadAndShowFrame.h"
#include "requests/SkipOnFault.h"

// The frame commands of CamControl::ReadAndShowFrame, one function each, and
// the checks they share. `setBase` is the parameter set in force, taken once
// on entry. User-interface thread only.
namespace CamControl {

int32_t ShowBuffer(int16_t setBase, FrameArgs& args);
int32_t ShowFrame(int16_t setBase, FrameArgs& args);
int32_t ReadFrame(int16_t setBase, FrameArgs& args);
// FC_SOURCE_BITMAP, FC_SOURCE_CAMERA, FC_SOURCE_RECFILE, FC_SOURCE_SDCARD.
int32_t SelectSource(int16_t setBase, FrameArgs& args);
int32_t LiveStart(int16_t setBase);
int32_t LiveStop(int16_t setBase);
int32_t LiveNext(int16_t setBase, FrameArgs& args);

// The image-marker check (test-menu items 1 and 2) and the pattern test
// (item 5) of a frame read or live frame `frame` at `buffer`.
void CheckImageMarker(int16_t setBase, intptr_t buffer, int32_t frame);
void CheckPatternMarker(intptr_t buffer, int32_t frame);

// The address and size the picture control is given for a frame of the
// frame source's scale factors (the expansion of compressed and quad-mode
// frames); 0 when the factors are of no known kind.
struct ScaledFrame {
  intptr_t address = 0;
  int32_t width = 0;
  int32_t height = 0;
};
ScaledFrame ScaleFrameForDisplay(intptr_t address, int32_t width, int32_t height);
// Grows gaDisplayBytes to width x height (never shrinks it; contents not
// kept); the picture control forgets it first.
void EnsureDisplayBufferSize(int32_t width, int32_t height);
// The current frame source's factors are 2/1 (compression X2).
bool IsCompressedSource();

// The address to hand the picture control for a frame of width x height
// bytes: the frame itself when its rows are a multiple of 4 bytes long,
// else a copy with each row padded to 4 bytes.
intptr_t PictureSource(intptr_t address, int32_t width, int32_t height);

}  // namespace CamControl
