#pragma once

#include <cstdint>

#include "requests/CameraRequest.h"
#include "requests/CommandList.h"

// The request dispatcher of the camera: the one way the forms change the
// connected camera's settings, identify it and read it (requests 300 to
// 353). Each call refuses when the camera is unknown or another request
// runs, holds the command-channel guard as owner 1, builds the request's
// command list for the camera family, sends it, reads what the request
// expects, and reports a failure in a message box. Nested requests share
// the guard. Its waits let the message loop run, so a timer may start
// another request meanwhile: the busy flag refuses it. User-interface
// thread only.
namespace CamControl {

// `set`: base of the parameter set in gaCamPar; `port`: the transport;
// `bypassBusy` True lets the call run while another request runs (nested
// requests); `argument`: the number of requests 313, 341, 342, 344, 349 and
// the extra answer polls of 308, 309, 311, 315. Returns 0 done (also for a
// code no branch handles), -1 refused or failed, -40 (300) the working set
// could not be read without version numbers, or the status of the last
// procedure that gave one.
int32_t RemoteCamera(int16_t set, int16_t port, int32_t request, int16_t bypassBusy = 0, int32_t argument = 0);

// Sends the list's entries in order: "waitMS" + n pauses n ms, an empty
// entry is skipped, anything else is sent and its result becomes the
// status; a sent ":r" command updates the register shadow (register digit
// read case-blind, up to 3 value digits). Stops after a send that gave -1.
// Returns the status (`status` when nothing was sent).
int32_t SendCommandList(int16_t port, const CommandList& list, int32_t request, int32_t status);

// Waits for one tick of tmrRX at the interval, letting the message loop
// run; the timer is disabled afterwards unless `leaveEnabled`.
void WaitRxTick(int32_t intervalMs, bool leaveEnabled = false);

}  // namespace CamControl
