#pragma once

#include <cstdint>

// A new sequence layout of the recording memory and the trigger dialog's
// frames-before range that follows from it. User-interface thread only.
namespace CamControl {

// "Sequence-Count" of the parameter set in force := count; the sequence
// code into the address control word; the camera settings file written
// anew; the layout (request 242) and the frame capacity (207, into
// CamVers.lngEndFrameNumber); then CalcRingLayout.
void InitRecordSequences(int16_t count);

// The trigger dialog's frames-before scroll bar, text box and range labels
// after a layout change (the dialog is loaded for it, and unloaded again
// when it was not loaded); CamVers.lngFramesBeforeMin and
// lngFramesBeforeLimit read back from the labels. The argument is not used.
void CalcRingLayout(int32_t unused = 0);

}  // namespace CamControl
