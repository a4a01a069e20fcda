#include "TriggerState.h"

#include "dialogs/TriggerForm.h"

namespace {
TriggerState& Instance() {
  static TriggerState state;
  return state;
}
}  // namespace

TriggerState& Trig() { return Instance(); }

void ResetTriggerState() {
  Instance() = TriggerState{};
  frmTrigger() = TriggerForm{};
}
