#pragma once

#include <cstdint>
#include <string>

// The frame-error table of the read-out (grab codes and how often each came,
// at most 10 codes in order of first appearance) and the reset of the frame
// information at the start of live and of a recording. State in
// FramesState; user-interface thread only.
namespace CamControl {

enum FrameErrorMode : int32_t {
  FRAME_ERROR_COUNT = 0,  // count the code, then the text
  FRAME_ERROR_CLEAR = 1,  // empty the table; ""
  FRAME_ERROR_TEXT = 2,   // code & " (*" & count & ");  " per entry
};

std::string HandleFrameErrorCounts(int32_t mode, int32_t code);
// Clears the image-marker error count and the layout checks' counters and
// texts, and hides lblTestAusgaben.
void ResetFrameInfo();

}  // namespace CamControl
