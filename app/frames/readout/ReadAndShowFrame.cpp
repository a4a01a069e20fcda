/*
 * Sends each frame command to the function that carries it out, or just sets a flag that a later
 * command reads. LiveNext calls back into it to show its buffer, so a command can run inside
 * another one. Unknown commands return 0 and change no frame.
 */
#include "readout/ReadAndShowFrame.h"

#include "CamState.h"
#include "frames/FrameRanges.h"
#include "neighbours/FrameReadout.h"
#include "readout/FramesState.h"
#include "readout/ReadoutSteps.h"
#include "vb/VbNumbers.h"

namespace CamControl {

int32_t ReadAndShowFrame(FrameArgs& args) {
  auto& frames = Readout();
  const int16_t setBase = KGRAB::GetCamParSetBase();
  // Created by the first command of whatever kind, then kept.
  if (!frames.stopWatch) frames.stopWatch.emplace();
  switch (args.command) {
    case FC_SHOW_BUFFER:
      return ShowBuffer(setBase, args);
    case FC_SHOW_FRAME:
      return ShowFrame(setBase, args);
    case FC_READ_FRAME:
      return ReadFrame(setBase, args);
    case FC_SOURCE_BITMAP:
    case FC_SOURCE_CAMERA:
    case FC_SOURCE_RECFILE:
    case FC_SOURCE_SDCARD:
      return SelectSource(setBase, args);
    case FC_LIVE_START:
      return LiveStart(setBase);
    case FC_LIVE_STOP:
      return LiveStop(setBase);
    case FC_LIVE_NEXT:
      return LiveNext(setBase, args);
    case FC_FORGET_FRAME:
      // The live steps set 0 here; forgetting sets -1, and the cleared flag keeps LiveStart from
      // collecting an old grab.
      frames.gPrefetchFrame = -1;
      Cam().gGrabPending = vb::VB_FALSE;
      return 0;
    case FC_REDRAW_NEXT:
      frames.gRedrawNext = vb::VB_TRUE;
      return 0;
    case FC_SKIP_NEXT_LIVE:
      frames.gSkipNextLive = vb::VB_TRUE;
      return 0;
    case FC_NO_SKIP_NEXT_LIVE:
      frames.gSkipNextLive = vb::VB_FALSE;
      return 0;
    default:
      return 0;
  }
}

int32_t ReadAndShowFrame(intptr_t frame, int32_t command, const std::string& info1, const std::string& info2,
                         int32_t sequence, bool noLabel, int32_t displayMode) {
  // The arguments live only for this call; changes made to them do not reach the caller.
  FrameArgs args{frame, command, info1, info2, sequence, noLabel, displayMode};
  return ReadAndShowFrame(args);
}

}  // namespace CamControl
