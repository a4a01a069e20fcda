/*
 * Connects the callers of the trigger interface to the functions in namespace trigger, the shared
 * state records and the trigger dialog. Many methods pass their arguments straight on; others
 * guard null buffers, sequence indexes and range modes, or keep the slider's limits and value
 * consistent. Loading and unloading go through the registered form if there is one, otherwise
 * through the dialog model, while control values are read and written in the model in both cases.
 */
#include "TriggerModule.h"

#include <algorithm>
#include <span>

#include "CamState.h"
#include "FilesState.h"
#include "TriggerState.h"
#include "bar/FrameRanges.h"
#include "dialogs/TriggerForm.h"
#include "forms/FormRegistry.h"
#include "bar/SequenceBar.h"
#include "layout/ImageInfo.h"
#include "layout/RecordingLayout.h"
#include "tools/TriggerTools.h"

int32_t TriggerModule::GetSequenceCount() { return trigger::GetSequenceCount(); }

int32_t TriggerModule::HandleImageInfo(int16_t mode, int32_t& frame, int32_t& sequence, int32_t& value) {
  // Mode 0 by number carries no information field.
  return trigger::HandleImageInfo(mode, frame, sequence, value);
}

// Reads one information field. The three locals only satisfy the reference parameters and are
// dropped, so the caller gets nothing but the return value. A null pointer becomes an empty span
// whatever the length says; otherwise that many bytes must be readable.
int32_t TriggerModule::HandleImageInfoRead(const uint8_t* iif, size_t length) {
  int32_t frame = 0, sequence = 0, value = 0;
  return trigger::HandleImageInfo(trigger::IMAGE_INFO_READ, frame, sequence, value,
                                  iif == nullptr ? std::span<const uint8_t>{} : std::span<const uint8_t>(iif, length));
}

// Address 0 is passed on as a null pointer with length 0; at any other address iif::BYTES bytes
// must be readable.
int32_t TriggerModule::HandleImageInfoOfFrame(intptr_t buffer) {
  // A frame buffer holds a whole frame, its information field first.
  return HandleImageInfoRead(reinterpret_cast<const uint8_t*>(buffer), buffer == 0 ? 0 : iif::BYTES);
}

// Replaces the whole record, texts included, but leaves the running total glngWrongIifs, which has
// its own reset.
void TriggerModule::ResetImageInfoChecks() { Cam().gudtIIFCheck = IIFCheckRecord{}; }

TriggerDialog::IifErrorCounts TriggerModule::IifErrors() const {
  const IIFCheckRecord& check = Cam().gudtIIFCheck;
  IifErrorCounts counts;
  counts.wrongIifs = Trig().glngWrongIifs;
  counts.iifErrors = check.lngErrorCount;
  counts.seen = check.bolError != 0;
  counts.texts[0] = check.strLineLenError;
  counts.texts[1] = check.strNumLinError;
  counts.texts[2] = check.strPointerError;
  return counts;
}

void TriggerModule::ResetWrongIifs() { Trig().glngWrongIifs = 0; }

int32_t TriggerModule::AccessSequenceRefTime(int16_t mode, int32_t& frame, int32_t& sequence, int32_t& triggerFrame,
                                             double& refTime) {
  return trigger::AccessSequenceRefTime(mode, frame, sequence, triggerFrame, refTime);
}

int16_t TriggerModule::HandleSequenceBar(int16_t mode, int32_t& value, int32_t& value2) {
  return trigger::HandleSequenceBar(mode, value, value2);
}

// The bounds check comes before the cast, since a negative index would turn into a huge size_t. An
// index outside 0 to MAX_SEQUENCES - 1 gives a value-initialised record.
TriggerDialog::RecordedSequenceInfo TriggerModule::RecordedSequence(int32_t index) {
  if (index < 0 || index >= MAX_SEQUENCES) return {};
  const SequenceLayout& s = Trig().gudtImageInfo.audtSeq[static_cast<size_t>(index)];
  return {s.lngFirstFrame, s.lngFrames, s.lngFramesBeforeTrigger, s.lngTriggerFrame, s.dblRefTime};
}
// The value passed on is 0, so modes 2 and 3 read the range, while mode 0 or 1 would store 0 in
// it; StoreFrameRange is the way to store a number.
int32_t TriggerModule::AccessFrameRange(int16_t mode) { return trigger::AccessFrameRange(mode, 0); }

int16_t TriggerModule::HandleFramesBeforeRelative(int16_t mode, double& value) {
  return trigger::HandleFramesBeforeRelative(mode, value);
}

// A frame source's own range (a file's frames, a bitmap series): the limit
// its frame boxes and the cut range are held to.
void TriggerModule::StoreFrameRange(int16_t mode, int32_t value) {
  if (mode == 0 || mode == 1) trigger::AccessFrameRange(mode, value);
}

void TriggerModule::ShowFrameNumberInPlayForm(int32_t frame) { trigger::ShowFrameNumberInPlayForm(frame); }

void TriggerModule::ReloadAdjustCamParFormIfOpen() { trigger::ReloadAdjustCamParFormIfOpen(); }

void TriggerModule::MoveGlintraRoiOnDisplay(bool hide) { trigger::MoveGlintraRoiOnDisplay(hide); }

namespace {

DialogModel::Control& Dialog(const char* control) { return frmTrigger().Controls()(control); }

}  // namespace

// Enters a percentage as if it had been typed. The final check takes no argument and works on the
// form, so option, text and flag are set before it, and after Load, so that nothing filled in by
// loading replaces them.
void TriggerModule::SetFramesBeforeRelative(const std::string& percent) {
  Load();
  TriggerForm& form = frmTrigger();
  form.SetOption("optBefore", 1);
  form.Controls()("txtFrameBeforeRelativ").caption = percent;
  form.typedPercentFlag = true;
  form.CheckAndStoretxtFrameBeforeRelativInput();
}

int16_t TriggerModule::getfrmTriggerWidth(bool bolWithAutoSavePanel) {
  return frmTrigger().getfrmTriggerWidth(bolWithAutoSavePanel);
}

bool TriggerModule::IsLoaded() const {
  Form* form = Forms().Find("frmTrigger");
  return form != nullptr ? form->IsLoaded() : frmTrigger().IsOpen();
}

// A registered form is told to load on each call, whereas the bare model runs Form_Load only when
// it is not open yet, so a repeated call does not initialise it again.
void TriggerModule::Load() {
  if (Form* form = Forms().Find("frmTrigger")) {
    form->Load();
  } else if (!frmTrigger().IsOpen()) {
    frmTrigger().Form_Load();
  }
}

void TriggerModule::Unload() {
  if (Form* form = Forms().Find("frmTrigger")) {
    form->Unload();
  } else if (frmTrigger().IsOpen()) {
    frmTrigger().Form_Unload();
  }
}

int32_t TriggerModule::FramesBeforeMax() const { return Dialog("vsbFrameBefore").max; }

// The minimum is pulled down before the value is limited, because std::clamp needs a lower bound
// that is not above the upper one. With minimum 10, maximum 100 and value 80, a new maximum of 5
// gives minimum 5 and value 5.
void TriggerModule::SetFramesBeforeMax(int32_t value) {
  auto& slider = Dialog("vsbFrameBefore");
  slider.max = value;
  slider.min = std::min(slider.min, value);
  slider.value = std::clamp(slider.value, slider.min, slider.max);
}

int32_t TriggerModule::FramesBeforeMin() const { return Dialog("vsbFrameBefore").min; }
int32_t TriggerModule::FramesBeforeValue() const { return Dialog("vsbFrameBefore").value; }

void TriggerModule::SetFramesBeforeValue(int32_t value) {
  auto& slider = Dialog("vsbFrameBefore");
  slider.value = std::clamp(value, slider.min, slider.max);
}

void TriggerModule::SetFramesBeforeText(const std::string& text) { Dialog("txtFrameBefore").caption = text; }

void TriggerModule::SetRangeLabels(const std::string& maxCaption, const std::string& minCaption) {
  Dialog("lblFBMax").caption = maxCaption;
  Dialog("lblFBmin").caption = minCaption;
}

std::string TriggerModule::MaxLabel() const { return Dialog("lblFBMax").caption; }
std::string TriggerModule::MinLabel() const { return Dialog("lblFBmin").caption; }
void TriggerModule::ShowFramesBeforeRelative() { trigger::ShowFramesBeforeRelative(); }

void TriggerModule::SendTriggerValues(int16_t setBase, int16_t bolFirst, int16_t bolSecond, int16_t bolThird) {
  trigger::SendTriggerValues(setBase, bolFirst, bolSecond, bolThird);
}

void TriggerModule::CompactCameraFormLabels() { trigger::CompactCameraFormLabels(); }

void TriggerModule::RefreshGlintraRoiOnDisplay() { trigger::RefreshGlintraRoiOnDisplay(); }

void TriggerModule::ReloadTriggerFormIfOpen() { trigger::ReloadTriggerFormIfOpen(); }

void TriggerModule::ReloadCameraFormsIfOpen() { trigger::ReloadCameraFormsIfOpen(); }

void TriggerModule::ReloadAboutFormIfOpen() { trigger::ReloadAboutFormIfOpen(); }

void TriggerModule::ReloadSetTakeGeoFormIfOpen() { trigger::ReloadSetTakeGeoFormIfOpen(); }

bool TriggerModule::AutoSaveDisplayChecked() const {
  if (!IsLoaded()) return FilesMod().AutoSaveParam.bolDisplayFrames;
  return Dialog("chkAutoSaveDisplay").value != 0;
}

void TriggerModule::moveGT(int32_t X1, int32_t y1, int32_t x2, int32_t y2) { frmTrigger().moveGT(X1, y1, x2, y2); }

void TriggerModule::RoiDataToGlintra() { RoiDataToGlintra(ORIGINAL_PICTURE); }

int32_t TriggerModule::RoiDataToGlintra(int32_t state) { return frmTrigger().RoiDataToGlintra(state); }

void TriggerModule::ResetGlintraEventCount() { Trig().gGlintraRearmFailures = 0; }
