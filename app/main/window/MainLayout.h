#pragma once

#include <cstdint>

#include "window/MainWindowModel.h"

// The main window's resize rules on the model's twips: the right-hand
// slider column, the zoom slider and the picture control follow the client
// area, and the window is kept wide enough for the start-record image.
namespace MainLayout {

// The height left for the picture control: the client height less the tool
// bar, the status bar and the sequence bar, at least 1.
int32_t calculatePictorHeight(const MainWindowModel& m);

// One pass of Form_Resize. Returns true when it changed the window's width
// (the caller lets the window take it and runs the handler again with the
// new client size); resizeAllowed is KGRAB::ResizeAllowed.
bool Form_Resize(MainWindowModel& m, bool resizeAllowed);

}  // namespace MainLayout
