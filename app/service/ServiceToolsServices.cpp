/*
 * Answers the service tool calls from the shared service state and the dead-pixel form. Each call
 * to the form looks it up again and does nothing while it is not loaded, so no pointer to it is
 * kept.
 */
#include "ServiceToolsServices.h"

#include "DetectDeadPixView.h"
#include "ServiceState.h"
#include "forms/FormRegistry.h"

namespace {

// The dead-pixel form's code while it is loaded.
DetectDeadPix* DeadPixForm() {
  if (Svc().gbolDetectDeadPixLoaded == 0) return nullptr;
  // An entry of another type gives null here, which callers treat like an unloaded form.
  auto* form = dynamic_cast<DetectDeadPixForm*>(Forms().Find("frmDetectDeadPix"));
  return form != nullptr ? form->Model() : nullptr;
}

}  // namespace

bool ServiceToolsServices::DownloadMode() const { return Svc().gSerialTerminalActive == 1; }

void ServiceToolsServices::SetAproxiCyclesLabel(const std::string& caption) {
  if (DetectDeadPix* form = DeadPixForm()) form->Controls().SetCaption("lblAproxiCycles", caption);
}

void ServiceToolsServices::showColDetectionResults() {
  if (DetectDeadPix* form = DeadPixForm()) form->showColDetectionResults();
}

void ServiceToolsServices::ActivateExchangeColumns(bool active) {
  if (DetectDeadPix* form = DeadPixForm()) form->ActivateExchangeColumns(active);
}
