#pragma once

#include <cstdint>

// Whether a recording runs, asked of the camera, and the recording layout of
// a parameter set applied after its settings were read back.
// User-interface thread only.
namespace CamControl {

// Negative when a request failed, 0 when no recording runs, 1 or 2 while one
// does: the actual write pointer (request 217) and, when it is beyond the
// first frame, the status word (220).
int32_t ReadCameraStatusWord();

// The set's "Sequence-Count" into the address control word, the sequence
// layout (242), the memory read address of its frame size, and gGlintraArea
// from its image-trigger area.
void ApplyRecordingLayout(int16_t set);

}  // namespace CamControl
