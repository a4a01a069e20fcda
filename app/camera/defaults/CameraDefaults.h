#pragma once

#include <cstdint>

// The defaults of a camera type: sensor size, geometry units, clock limits,
// memory unit and reference sizes, image-trigger limits, and the limits they
// give the parameter set in force. Values of a type that its row leaves open
// keep what the previous type set. User-interface thread only.
namespace CamControl {

// Loads the defaults of camera type `intCameraType` (1 to 7; any other value
// as types 1 and 2). The first call, while no image width is set, also sets
// the first geometry (1280 x 1024).
void SetDefaultCamPar(int16_t intCameraType);

}  // namespace CamControl
