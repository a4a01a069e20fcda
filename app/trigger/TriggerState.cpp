/*
 * Holds the trigger module's one state record, built on first use, and resets it together with
 * three dialog models.
 */
#include "TriggerState.h"

#include "dialogs/InfoTextForm.h"
#include "dialogs/MesseForm.h"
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
  frmMesse() = MesseForm{};
  frmInfotext() = InfoTextForm{};
}
