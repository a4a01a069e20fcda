#pragma once

#include <cstdint>

// The main window's indicator of whether the camera answers: the picture of
// its connect button. User-interface thread only.
namespace CamControl {

// Shows whether the last camera request answered (status >= 0; a Boolean
// True, -1, counts as a failure): the connect button takes the connected or
// the failure picture when the status changed and the other picture is
// shown; gintConnectionState follows (1 connected, 2 failed). Returns the
// status.
int32_t SetStatusPending(int32_t status);

}  // namespace CamControl
