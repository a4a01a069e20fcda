#pragma once

#include "layout/ImageInfo.h"

// The module-level state of the trigger module (module trigger): the
// recording layout and, as the module grows, its frame ranges and flags,
// under their own names in one record. Everything runs on the
// user-interface thread; there is no lock. Tests start each case from a
// fresh record with ResetTriggerState().
struct TriggerState {
  ImageInfo gudtImageInfo;
};

TriggerState& Trig();
void ResetTriggerState();
