#pragma once

#include <cstdint>

// The frame range in use per frame source and the share of a ring recorded
// before the trigger (module trigger), kept in gudtSeqBar.
// User-interface thread only.
namespace trigger {

// For the current frame source: mode 0 stores lngValue as the first frame,
// 1 as the last (both returned); 2 gives the first, 3 the last frame, at
// least 1; other modes give lngValue.
int32_t AccessFrameRange(int32_t lngMode, int32_t lngValue);

// Mode 0 stores the share, 1 gives it back in dblValue, 2 works out the
// frames before and after the trigger from it (CamVers); True (-1) only when
// mode 2 changed the frames before the trigger.
int16_t HandleFramesBeforeRelative(int32_t lngMode, double& dblValue);

// The share in percent (at least 1) into the trigger dialog's
// txtFrameBeforeRelativ while the dialog is loaded.
void ShowFramesBeforeRelative();

// The number into the play dialog's lblMaxFrame while it is loaded.
void ShowFrameNumberInPlayForm(int32_t lngValue);

}  // namespace trigger
