#pragma once

// The grabber's one call into the camera linked to it: after the interface
// reset itself, the camera pushes its settings to the device first (its own
// module reset nests in the grabber's). Defined with the camera model, so
// that the grabber sees the camera only by pointer; its result is not looked
// at. Called from the reset callback's thread, without the grabber's locks.

class QvCameraInterface;

namespace qv::cam {

void PushLinkedCameraSettings(QvCameraInterface& camera);

}  // namespace qv::cam
