/*
 * Owns the single CamState; resetting assigns in place, so references from Cam() stay valid.
 */
#include "CamState.h"

namespace {
CamState& Instance() {
  static CamState state;
  return state;
}
}  // namespace

CamState& Cam() { return Instance(); }

void ResetCamState() { Instance() = CamState(); }
