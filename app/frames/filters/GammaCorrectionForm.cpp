/*
 * Edits gamma and its switch for the current frame source. Enter and OK share Apply, which limits
 * the typed value, stores it, saves it and rebuilds the table. The switch is stored and saved by
 * its own click and leaves the table alone.
 */
#include "filters/GammaCorrectionForm.h"

#include "CamState.h"
#include "filters/FilterSettings.h"
#include "filters/GammaCorrection.h"
#include "grabber/GrabberParams.h"
#include "ident/CameraHelpers.h"
#include "misc/SmallRoutines.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "readout/FramesState.h"
#include "requests/SkipOnFault.h"
#include "vb/VbNumbers.h"
#include "vb/VbRegional.h"
#include "vb/VbText.h"

namespace {

constexpr int16_t kEnter = 13;

size_t Source() { return static_cast<size_t>(Cam().CamVers.gFrameSource & 3); }

}  // namespace

void GammaCorrectionForm::Form_Load() {
  auto& frames = Readout();
  frames.gbolfrmGammaCorrectionLoaded = vb::VB_TRUE;
  chkGamma = frames.gaGammaEnabled[Source()] != 0;
  txtGamma = vb::Trim(vb::CStrRegional(frames.gaGamma[Source()]));
}

void GammaCorrectionForm::Form_Unload() { Readout().gbolfrmGammaCorrectionLoaded = vb::VB_FALSE; }

int16_t GammaCorrectionForm::txtGamma_KeyPress(int16_t keyAscii) {
  if (keyAscii == kEnter) {
    Apply();
    // Zero makes the key filter drop Enter, after its work is done.
    return 0;
  }
  return KGRAB::KeyAsciiDecimalChars(keyAscii);
}

void GammaCorrectionForm::cmdOK_Click() { Apply(); }

void GammaCorrectionForm::Apply() {
  CamControl::SkipQuietly([&] {
    auto& frames = Readout();
    // An empty text counts as gamma 1.0.
    double gamma = 1.0;
    if (!txtGamma.empty()) gamma = CamControl::ParseLocaleDouble(txtGamma);
    double low = 0.2, high = 5.0;
    gamma = CalculateFrameRates::ClampDouble(low, gamma, high);
    // Only the text is cut to two decimals: a typed 1.234 shows 1.23 while 1.234 is stored, and a
    // second Enter then stores 1.23.
    txtGamma = vb::FormatRegional(gamma, "#.00");
    frames.gaGamma[Source()] = gamma;
    modFilter::SaveGammaSettings();
    // Built from the stored element, as BuildGammaTable takes its gamma by reference and may
    // correct it.
    modGammaCorrection::BuildGammaTable(frames.gaGamma[Source()], static_cast<int32_t>(Source()));
  });
}

void GammaCorrectionForm::chkGamma_Click(bool checked) {
  auto& frames = Readout();
  chkGamma = checked;
  frames.gaGammaEnabled[Source()] = vb::ToVbBool(checked);
  modFilter::SaveGammaSettings();
  CamControl::SkipQuietly([&] { Main().SetGammaCorrectionMenuChecked(frames.gaGammaEnabled[Source()] != 0); });
}
