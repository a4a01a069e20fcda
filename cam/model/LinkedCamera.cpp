/*
 * Pushes the camera's settings through its virtual UpdateToCamera, so overrides apply.
 */
#include "LinkedCamera.h"

#include "QvCameraInterface.h"

namespace qv::cam {

void PushLinkedCameraSettings(QvCameraInterface& camera) { camera.UpdateToCamera(true); }

}  // namespace qv::cam
