#pragma once

#include <cstdint>

// Two questions on the trigger dialog's options that the memory requests
// and the recording loop ask. User-interface thread only.
namespace CamControl {

// CamVers.bolAutoSaveToSd: the recording is to be saved to the camera's SD
// card.
int16_t IsRecordingBusy();
// -1 when the camera is put in standby or the recording goes to the SD
// card (the memory requests stop retrying then), else 0.
int32_t IsAbortRequested();

}  // namespace CamControl
