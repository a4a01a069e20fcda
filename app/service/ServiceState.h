#pragma once

#include <cstdint>

// The globals of the service forms that other modules read: the download
// form's loaded and running flags and the serial terminal's mark, which lets
// the Camera Link serial calls act whenever the grabber is open.
// User-interface thread only.
struct ServiceState {
  int16_t gbolWriteFileFormLoaded = 0;
  int16_t gbolSendFileRunning = 0;
  int32_t gSerialTerminalActive = 0;
};

ServiceState& Svc();
