#pragma once

#include <cstdint>

// The main window's indicators that the camera control drives: the picture
// of its connect button (whether the camera answers), the reconnect
// progress, the acquisition status display, and the menu items of the
// firmware's features. State in CamValueBlock; user-interface thread only.
namespace CamControl {

// Shows whether the last camera request answered (status >= 0; a Boolean
// True, -1, counts as a failure): the connect button takes the connected or
// the failure picture when the status changed and the other picture is
// shown; gintConnectionState follows (1 connected, 2 failed). Returns the
// status.
int32_t SetStatusPending(int32_t status);

// Shows the menu items mnuCameraStandby (firmware feature 4) and
// mnuSave2SDCard (feature 5) when the feature is there, else hides them.
void CheckFeatureFlags();

// One step of the reconnect progress: `reset` True first sets the count to
// 0; with `show` True the count grows by one (16-bit, wrapping) and is shown
// in the progress bar when that is visible, else in the information
// window's count-down label while the information labels are shown; then
// the message loop runs once.
void StepProgress(int16_t show, int16_t reset);

// Switches the status display when the state changes: a negative state
// shows "no file" (DispStatus 14), others the normal display (DispStatus
// 1); each only when not shown already. The frame number caption survives.
void ResetDisplayState(int32_t state);

}  // namespace CamControl
