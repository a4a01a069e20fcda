#pragma once

#include <cstdint>

// The globals of the service forms that other modules read: the download
// form's loaded and running flags and the serial terminal's mark, which lets
// the Camera Link serial calls act whenever the grabber is open; the
// dead-pixel form's flags.
// User-interface thread only.
struct ServiceState {
  int16_t gbolWriteFileFormLoaded = 0;
  int16_t gbolSendFileRunning = 0;
  int32_t gSerialTerminalActive = 0;
  // The dead-pixel form: loaded; its camera switches act on no click from
  // code while set; a transmission of the form runs.
  int16_t gbolDetectDeadPixLoaded = 0;
  int16_t gbolSuppressCorrectionClick = 0;
  bool gbolCorrTransmission = false;
  // The adjustment form: open (from its load to its Close), the parameter
  // page chosen last (kept for the run), the image-size test's mark.
  int16_t gbolAdjustCamParOpen = 0;
  int16_t gintAdjustParPage = 0;
  int16_t gbolImageSizeTest = 0;
};

ServiceState& Svc();
