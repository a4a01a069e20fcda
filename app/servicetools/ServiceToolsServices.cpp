/*
 * Passes calls from other modules on to whichever service form is open. Three helpers check a
 * form's loaded mark, look the form up by name and return its model or null. No pointer is kept
 * between calls, so a form that has closed is noticed at the next one. Without its form a query
 * answers false and a display update is dropped.
 */
#include "ServiceToolsServices.h"

#include "AdjustCamParView.h"
#include "DetectDeadPixView.h"
#include "AppState.h"
#include "ServiceState.h"
#include "TestLoopView.h"
#include "forms/FormRegistry.h"

namespace {

// The dead-pixel form's code while it is loaded.
DetectDeadPix* DeadPixForm() {
  // The mark is tested before the lookup, so a form that is registered but not loaded counts as
  // absent.
  if (Svc().gbolDetectDeadPixLoaded == 0) return nullptr;
  // The cast gives null both for a missing form and for one of another class; a form without a
  // model also ends as null.
  auto* form = dynamic_cast<DetectDeadPixForm*>(Forms().Find("frmDetectDeadPix"));
  return form != nullptr ? form->Model() : nullptr;
}

// The adjustment form's code while it is open.
AdjustCamPar* AdjustForm() {
  if (Svc().gbolAdjustCamParOpen == 0) return nullptr;
  auto* form = dynamic_cast<AdjustCamParForm*>(Forms().Find("frmAdjustCamPar"));
  return form != nullptr ? form->Model() : nullptr;
}

// The endurance form's code while it is loaded.
TestLoop* LoadedTestLoop() {
  if (!App().gTestLoopActive) return nullptr;
  auto* form = dynamic_cast<TestLoopForm*>(Forms().Find("frmTestLoop"));
  return form != nullptr ? form->Model() : nullptr;
}

}  // namespace

bool ServiceToolsServices::AdjustFormLoaded() const { return AdjustForm() != nullptr; }

void ServiceToolsServices::SetParamText(int16_t index, const std::string& text) {
  AdjustCamPar* form = AdjustForm();
  // Indexes outside 0 to kParams - 1 are ignored.
  if (form != nullptr && index >= 0 && index < AdjustCamPar::kParams) form->Controls().SetText("txtCamParValue", index, text);
}

void ServiceToolsServices::ShowAllParams() {
  if (AdjustCamPar* form = AdjustForm()) form->ShowAllParams();
}

void ServiceToolsServices::SetRegisterText(int16_t k, int32_t value) {
  // ShowRegister drops k outside 1 to 8 and holds the busy mark, so showing a value does not write
  // the register again.
  if (AdjustCamPar* form = AdjustForm()) form->ShowRegister(k, value);
}

bool ServiceToolsServices::ImageSizeTestRunning() const {
  const AdjustCamPar* form = AdjustForm();
  return form != nullptr && form->bolImageSizeTestRunning != 0;
}

// Without the form only the mark is cleared; nothing is loaded for it.
void ServiceToolsServices::StopImageSizeTest() {
  if (AdjustCamPar* form = AdjustForm())
    form->StopImageSizeTest();
  else
    Svc().gbolImageSizeTest = 0;
}

// Compares with 1 exactly; another nonzero mark does not count as download mode.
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

bool ServiceToolsServices::DetectDeadPixLoaded() const { return DeadPixForm() != nullptr; }

void ServiceToolsServices::SetDeadPixColumnChecked(int16_t index, int16_t value) {
  DetectDeadPix* form = DeadPixForm();
  // A nonzero value, such as a True of -1, is stored as 1. Columns run from 0 to 15.
  if (form != nullptr && index >= 0 && index < 16) form->Controls().SetValue("chkColumns", index, value != 0 ? 1 : 0);
}

bool ServiceToolsServices::TimeFromFrameChecked() const {
  TestLoop* form = LoadedTestLoop();
  return form != nullptr && form->Controls().Value("chkNoMd") != 0;
}

bool ServiceToolsServices::TestLoopLoaded() const { return LoadedTestLoop() != nullptr; }

bool ServiceToolsServices::ShowNoSquareChecked() const {
  TestLoop* form = LoadedTestLoop();
  return form != nullptr && form->Controls().Value("chkShowNoSquare") != 0;
}

void ServiceToolsServices::SetDetectResultLabel(int16_t index, const std::string& caption) {
  if (TestLoop* form = LoadedTestLoop()) form->Controls().SetCaption("lblDetectResult", index, caption);
}
