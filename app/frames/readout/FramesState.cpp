/*
 * Creates the shared read-out record on first use; a reset overwrites it in place.
 */
#include "FramesState.h"

namespace {

FramesState& Instance() {
  static FramesState state;
  return state;
}

}  // namespace

FramesState& Readout() { return Instance(); }

void ResetFramesState() { Instance() = FramesState(); }
