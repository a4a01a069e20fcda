#pragma once

#include <cstdint>

// The pixel tests of the service tools (dead-pixel detection passes,
// correction previews, marks, the endurance test's disturbed-pixel test)
// on a frame just taken into the program, each only while its switch is
// set. User-interface thread only.
namespace CamControl {

void RunPixelProcessing(intptr_t address, int32_t width, int32_t height);

}  // namespace CamControl
