#pragma once

#include <cstdint>

// Taking the camera connection down and up again, and the program's one
// exit path.
namespace KGRAB {

// Forgets the parameter sets when bolKeepParameterSets is 0, then the frame
// on display and the frame read last, closes the serial channel and the
// grabber. Always 0.
int32_t DisconnectCamera(int32_t bolKeepParameterSets);

// Closes and opens the grabber again with the open text, sets its frame size
// (LineLen, then NumLin) and in every case initialises the serial channel and
// sends ":AN". 0, or the code of the first call that failed.
int32_t ReconnectGrabber(int32_t deviceNumber);

// Once per process: the grabber's closing calls logged, camera disconnected,
// SD-card reader closed, camera lock let go, "exit <program>" logged. Later
// calls do nothing. No camera command is sent.
void ExitApplication();

}  // namespace KGRAB
