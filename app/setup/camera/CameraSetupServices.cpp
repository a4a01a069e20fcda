/*
 * Lets other code read and drive the camera setup dialog through small calls that hide its control
 * names. Most calls go through Dialog(), which loads the form on demand, whereas the label colours
 * and the about-box lines are touched only if their form is already loaded. Calls that write
 * controls here finish with Changed(), so the window shows the new state.
 */
#include "CameraSetupServices.h"

#include "AppState.h"
#include "CameraSetupView.h"
#include "DialogSupport.h"
#include "forms/FormRegistry.h"

// Even a plain query such as LowLightCheckBox() comes through here and can load the form. The
// model is dereferenced at once, so it must exist after Load().
CameraSetup& CameraSetupServices::Dialog() const {
  m_form.Load();
  return *m_form.Model();
}

int16_t CameraSetupServices::MaxShutterCheckBox() const {
  return static_cast<int16_t>(Dialog().c.Value("chkMaxShutter"));
}

int16_t CameraSetupServices::LowLightCheckBox() const { return static_cast<int16_t>(Dialog().c.Value("chkLowLight")); }

void CameraSetupServices::SetLowLightCheckBox(int16_t value) {
  Dialog().c.SetValue("chkLowLight", value);
  Dialog().Changed();
}

bool CameraSetupServices::CameraWindowLoaded() const { return m_form.IsLoaded(); }

bool CameraSetupServices::CameraSetupBusy() const { return App().gbolApplyingProfile != 0; }

void CameraSetupServices::SetFrameRateSliderMin(int32_t value) {
  // Only the lower end is given here. The range labels follow with a separate call of
  // setlblMaxCaption().
  Dialog().c.SetRange("sldFramerate", -1, value, std::nullopt);
  Dialog().Changed();
}

void CameraSetupServices::SetFrameRateSliderMax(int32_t value) {
  Dialog().c.SetRange("sldFramerate", -1, std::nullopt, value);
  Dialog().Changed();
}

void CameraSetupServices::setlblMaxCaption() { Dialog().setlblMaxCaption(); }

int32_t CameraSetupServices::MinFreq(int16_t index) { return Dialog().editor.MinFreq(index); }

int32_t CameraSetupServices::MaxFreq(int16_t index) { return Dialog().editor.MaxFreq(index); }

void CameraSetupServices::SetRecordingTimeText(const std::string& text) {
  Dialog().c.SetText("lblMaxTime", text);
  Dialog().Changed();
}

void CameraSetupServices::SetPixelClockLabel(const std::string& caption) {
  Dialog().c.SetCaption("lblPixelClock", caption);
  Dialog().Changed();
}

void CameraSetupServices::AdjustTrailercount(int16_t index) { Dialog().assign.AdjustTrailercount(index); }

void CameraSetupServices::SetTriggerLabelsBackColor(uint32_t color) {
  // A colour for a form that is not loaded is dropped instead of loading the form.
  if (!m_form.IsLoaded()) return;
  CameraSetup& dialog = *m_form.Model();
  dialog.c.SetBackColor("lblTrigger", -1, color);
  dialog.c.SetBackColor("lblSyncIn", -1, color);
  dialog.Changed();
}

bool CameraSetupServices::TriggerLabelVisible() const {
  // The loaded test comes first, so the model is not touched without a form, and the answer is
  // then false.
  return m_form.IsLoaded() && m_form.Model()->c("lblTrigger").visible;
}

void CameraSetupServices::SetTriggerLabelBackColor(uint32_t color) {
  if (!m_form.IsLoaded()) return;
  m_form.Model()->c.SetBackColor("lblTrigger", -1, color);
  m_form.Model()->Changed();
}

void CameraSetupServices::SetSyncInLabelBackColor(uint32_t color) {
  if (!m_form.IsLoaded()) return;
  m_form.Model()->c.SetBackColor("lblSyncIn", -1, color);
  m_form.Model()->Changed();
}

void CameraSetupServices::AktParameter() { Dialog().assign.AktParameter(); }

void CameraSetupServices::ShowADConvParams() {
  if (Form* dialog = Forms().Find("frmADConvParams")) dialog->Show(Forms().Find("frmMain"));
}

namespace {

// Yields null when the form is not registered, not loaded or does not implement
// AboutTemperatureLines, so its callers need a single test.
AboutTemperatureLines* AboutBox() {
  Form* about = Forms().Find("frmAbout");
  return about != nullptr && about->IsLoaded() ? dynamic_cast<AboutTemperatureLines*>(about) : nullptr;
}

}  // namespace

void CameraSetupServices::SetAboutTemperature(const std::string& caption, uint32_t foreColor) {
  if (AboutTemperatureLines* about = AboutBox()) about->SetAboutTemperature(caption, foreColor);
}

void CameraSetupServices::SetAboutTemperatureVisible(bool visible) {
  if (AboutTemperatureLines* about = AboutBox()) about->SetAboutTemperatureVisible(visible);
}

void CameraSetupServices::SetDefaultParams(bool bolSetAllRegs) { Dialog().assign.SetDefaultParams(bolSetAllRegs); }
