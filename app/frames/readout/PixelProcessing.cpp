#include "readout/PixelProcessing.h"

namespace CamControl {

void RunPixelProcessing(intptr_t address, int32_t width, int32_t height) {
  // No pass of the service tools is switched on yet.
  (void)address, (void)width, (void)height;
}

}  // namespace CamControl
