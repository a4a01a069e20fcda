#pragma once

#include <cstdint>

// The colour settings of the frame source in use applied to the picture
// control when a frame is shown. User-interface thread only.
namespace CamControl {

// For a colour frame source only. The camera source takes the white
// balance of BayerWhite.DAT (and the camera's block) and a Bayer start
// pattern from the window: shifted when firmware feature 3 is there and
// "FrameTop" of the set is odd; types 6 and 7 use 2 or, shifted, 1, other
// types 0 or 3. While a frame is on display the picture control takes the
// source's pattern and factors, or, when the white balance could not be
// loaded, gives its own back to the source.
void ApplyFeatureDefaults(int16_t& setBase);

}  // namespace CamControl
