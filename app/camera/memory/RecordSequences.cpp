/*
 * Stores a new sequence count in the parameter set, has the recording layout calculated from it
 * and brings the trigger dialog's frames-before controls and the two limits in CamVers into line.
 */
#include "memory/RecordSequences.h"

#include "AppState.h"
#include "CamState.h"
#include "frames/FrameRanges.h"
#include "memory/MemoryRequest.h"
#include "memory/StatusReplies.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "params/SettingsFile.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

void InitRecordSequences(int16_t count) {
  auto& app = App();
  auto& cam = Cam();
  const int16_t set = KGRAB::GetCamParSetBase();
  app.gaCamPar(set, CP_Sequence_Count) = count;
  SetSequenceFlags(count);
  KGRAB::WriteSettings(app.gstrCamFile);
  DoMemoryRequest(set, cam.gCommandPort, REQ_CALC_SEQUENCE_LAYOUT);
  cam.CamVers.lngEndFrameNumber = DoMemoryRequest(set, cam.gCommandPort, REQ_CALC_FRAME_CAPACITY);
  CalcRingLayout(0);
}

void CalcRingLayout(int32_t) {
  auto& vers = Cam().CamVers;
  TriggerDialog& dialog = Trigger();
  const bool wasLoaded = dialog.IsLoaded();
  if (!wasLoaded) dialog.Load();
  const int32_t range = vers.lngFramesPerSequence - 2;
  // With three frames per sequence or fewer the scroll bar keeps the maximum it had.
  if (range > 1) dialog.SetFramesBeforeMax(range);
  double share = 0;
  if (dialog.HandleFramesBeforeRelative(2, share) != 0) dialog.SetFramesBeforeValue(vers.lngFramesBeforeTrailer);
  dialog.SetFramesBeforeText(std::to_string(dialog.FramesBeforeValue()));
  dialog.SetRangeLabels(std::to_string(dialog.FramesBeforeMax()), std::to_string(dialog.FramesBeforeMin()));
  // The limits come from the label texts, so they follow what the dialog shows. If 100 frames per
  // sequence gave a maximum label of 98, the 2 added to it makes the limit 100.
  vers.lngFramesBeforeMin = vb::CLng(vb::Val(dialog.MinLabel()));
  vers.lngFramesBeforeLimit = vb::CLng(vb::Val(dialog.MaxLabel()) + 2);
  if (!wasLoaded) dialog.Unload();
}

}  // namespace CamControl
