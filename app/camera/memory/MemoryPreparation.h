#pragma once

#include <cstdint>

// The memory around a settings change during live mode, the wait for a
// busy memory of type 6 and 7 cameras, and the trailer count applied to the
// control word. User-interface thread only.
namespace CamControl {

// Only while live mode runs (else 0): phase 0 (before the settings change)
// ends the live memory period (request 203) and waits for the memory;
// another phase prepares the recording memory (208) and clears the live
// flag. The request's status.
int32_t PrepareRecordMemory(int32_t lngPhase, int16_t intSetBase);

// Types 6 and 7 with bolWait: up to 5 polls of ":me?" 200 ms apart until
// the memory is idle (bits 0x38 clear), giving up silently on a short or
// failed answer; then always a pause of 1100 / frame rate ms (at least 250
// with bolWait).
void ReadMemoryStatus(int16_t bolWait);

// The trailer count (0 in recording mode 0 with bolRespectMode) into the
// control word: stored only (request 239), or with bolSend sent (238) and
// shown as the request status.
void ApplyTrailerCount(int16_t bolSend, int16_t bolRespectMode);

// The camera's write pointer worked out anew: the memory control word of
// the frames after the trigger computed (239) and, with bolSend, written to
// the camera (238); bolZeroInMode0 as ApplyTrailerCount's bolRespectMode.
void ReadActualWritePointer(int16_t bolSend, int16_t bolZeroInMode0);

}  // namespace CamControl
