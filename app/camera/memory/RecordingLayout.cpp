/*
 * Asks the camera in up to two requests whether a recording runs, and carries a parameter set's
 * sequence count, frame size and image-trigger area over into the camera state.
 */
#include "memory/RecordingLayout.h"

#include "AppState.h"
#include "CamState.h"
#include "defaults/MemoryAddress.h"
#include "frames/FrameRanges.h"
#include "memory/MemoryRequest.h"
#include "memory/StatusReplies.h"
#include "vb/VbNumbers.h"

namespace CamControl {

int32_t ReadCameraStatusWord() {
  const int16_t set = KGRAB::GetCamParSetBase();
  const int16_t port = Cam().gCommandPort;
  const int32_t pointer = DoMemoryRequest(set, port, REQ_READ_STATUS_Z4);
  // A pointer of 0 already means no recording, so the status word is not requested.
  if (pointer <= 0) return pointer;
  const int32_t status = DoMemoryRequest(set, port, REQ_READ_STATUS_Z1);
  if (status < 0) return status;
  return status == 1 || status == 2 ? status : 0;
}

void ApplyRecordingLayout(int16_t set) {
  auto& cam = Cam();
  const auto& par = App().gaCamPar;
  SetSequenceFlags(vb::CInt(par(set, CP_Sequence_Count)));
  DoMemoryRequest(set, cam.gCommandPort, REQ_CALC_SEQUENCE_LAYOUT);
  SetReadAddress(vb::CLng(par(set, CP_NumLin)), vb::CLng(par(set, CP_LineLen)));
  // The order fixes the meaning of each gGlintraArea index. The loop runs over that array's size,
  // so it must not have more elements than this list.
  const int rows[] = {CP_Glintra_left,   CP_Glintra_top,      CP_Glintra_width,
                      CP_Glintra_height, CP_Glintra_treshold, CP_Glintra_release_condition_number};
  for (size_t i = 0; i < cam.gGlintraArea.size(); ++i) cam.gGlintraArea[i] = vb::CLng(par(set, rows[i]));
}

}  // namespace CamControl
