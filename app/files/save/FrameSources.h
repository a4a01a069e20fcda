#pragma once

#include <cstdint>

// The switch between frame sources (camera, bitmap files, .rec file, SD
// card) with the colour settings of each. User-interface thread only.
namespace DeclaretionsMod {

// Makes `source` the current frame source (gFrameSource) and sets its
// colour settings, the picture's Bayer method and the colour menu; the next
// frame shown refreshes the display, and a loaded histogram window is
// reloaded when the source changed or is not the camera.
void SelectFrameSource(int32_t source);

// Shows the main window's high-quality colour menu item exactly when `show`
// is True, checked while the picture demosaics.
void ShowColourMenus(bool show);

}  // namespace DeclaretionsMod
