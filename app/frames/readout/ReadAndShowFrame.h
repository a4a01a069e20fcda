#pragma once

#include <cstdint>
#include <string>

// The one procedure through which every frame reaches the main window's
// picture control: a frame command shows a buffer, shows or reads frame N
// of the current frame source (camera memory, with the neighbour prefetched;
// bitmap files), runs the live picture (start, next frame, stop), switches
// the frame source, forgets the prefetched frame or sets one of the small
// flags. It talks to the camera through the memory requests and
// to the grabber through GrabberAccess; its waits let the message loop run,
// and a handler run meanwhile may call it again (the module state is shared
// by the nested calls). A failing step is skipped and the procedure goes
// on. State in FramesState; user-interface thread only.
namespace CamControl {

// The arguments by reference: `frame` the frame number (for FC_SHOW_BUFFER
// the buffer's address), the two info texts, the sequence (set by the
// frame reads), bolNoLabel (lblFrameNumber is left alone) and the display
// mode (1: the camera window's preview).
struct FrameArgs {
  intptr_t frame = 0;
  int32_t command = 0;
  std::string info1;
  std::string info2;
  int32_t sequence = 0;
  bool noLabel = false;
  int32_t displayMode = 0;
};

// The command's result: the grab status, the request result, or 0.
// Commands of 14 and above, and negative ones, do nothing and give 0.
int32_t ReadAndShowFrame(FrameArgs& args);
int32_t ReadAndShowFrame(intptr_t frame, int32_t command, const std::string& info1 = {},
                         const std::string& info2 = {}, int32_t sequence = 0, bool noLabel = false,
                         int32_t displayMode = 0);

// FC_SHOW_FRAME with a second attempt (after a yield to the message loop)
// unless the first gave 0 or more, -40, or ran during an SD-card auto-save
// of a recording in mode 0. The last result; `sequence` as the read set it.
int32_t ReadFrameRetry(int32_t frame, bool noLabel, int32_t& sequence);

}  // namespace CamControl
