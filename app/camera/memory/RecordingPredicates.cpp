/*
 * Answers from CamVers flags at each call, without a request to the camera.
 */
#include "memory/RecordingPredicates.h"

#include "CamState.h"

namespace CamControl {

int16_t IsRecordingBusy() { return Cam().CamVers.bolAutoSaveToSd; }

int32_t IsAbortRequested() {
  const auto& vers = Cam().CamVers;
  return vers.bolStandby != 0 || vers.bolAutoSaveToSd != 0 ? -1 : 0;
}

}  // namespace CamControl
