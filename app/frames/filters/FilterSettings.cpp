/*
 * Carries the scale mode and gamma settings between the program's state and Filter.ini. Loading
 * assigns a setting only if its text converts to a number. The gamma entries are not split by
 * source: load and save use the source current at the call.
 */
#include "filters/FilterSettings.h"

#include "AppState.h"
#include "CamState.h"
#include "ini/IniFile.h"
#include "readout/FramesState.h"
#include "vb/VbNumbers.h"
#include "vb/VbRegional.h"
#include "vb/VbText.h"

namespace modFilter {

namespace {

const char* const kGammaSection = "Gamma Korrektur";

const char* ModeSection(const CamVersRecord& vers) { return vers.CameraType == 7 ? "DualCompression" : "QuadMode"; }
const char* ModeKey(const CamVersRecord& vers) { return vers.CameraType == 7 ? "ExpandMode" : "ScaleMode"; }

// The mask keeps the index within 0 to 3; a source of 5 would give 1.
size_t Source() { return static_cast<size_t>(Cam().CamVers.gFrameSource & 3); }

}  // namespace

std::string GetFilterIniPath() { return App().gstrDataPath + "/Filter.ini"; }

void LoadFilterModes(CamVersRecord& vers) {
  const auto value = vb::CDblRegional(IniFile::ReadIniString(ModeSection(vers), ModeKey(vers), "0", GetFilterIniPath()));
  // The range is tested before the cast, because converting a double that does not fit int32_t is
  // undefined.
  if (value && *value >= INT32_MIN && *value <= INT32_MAX) vers.ScaleMode = static_cast<int32_t>(vb::Round(*value));
}

void SaveFilterModes(CamVersRecord& vers) {
  IniFile::WriteIniString(ModeSection(vers), ModeKey(vers), std::to_string(vers.ScaleMode), GetFilterIniPath());
}

void LoadGammaSettings() {
  auto& frames = Readout();
  const std::string file = GetFilterIniPath();
  if (const auto gamma = vb::CDblRegional(IniFile::ReadIniString(kGammaSection, "Gamma", "1", file))) {
    // Keeps the exponent 1 / gamma finite and positive.
    frames.gaGamma[Source()] = *gamma > 0 ? *gamma : 1.0;
  }
  if (const auto enabled = vb::CDblRegional(IniFile::ReadIniString(kGammaSection, "Enabled", "0", file))) {
    // Rounded first, so 0.4 counts as off and -1 as on.
    frames.gaGammaEnabled[Source()] = vb::ToVbBool(vb::Round(*enabled) != 0);
  }
}

void SaveGammaSettings() {
  const auto& frames = Readout();
  const std::string file = GetFilterIniPath();
  IniFile::WriteIniString(kGammaSection, "Gamma", vb::CStrRegional(frames.gaGamma[Source()]), file);
  IniFile::WriteIniString(kGammaSection, "Enabled", frames.gaGammaEnabled[Source()] != 0 ? "1" : "0", file);
}

}  // namespace modFilter
