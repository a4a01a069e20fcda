/*
 * Keeps the last camera temperature in the shared camera block and colours the temperature labels
 * by comparing it with a configured limit. Every operation goes through ReadTemperatureLimits,
 * which loads the limits on first use, picks the one for the connected camera, performs the
 * operation and reports whether that limit is enabled. The camera type is looked up anew on each
 * call, so a changed camera gets its own limit without a reload.
 */
#include "conversions/Temperature.h"

#include <array>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "Profile.h"
#include "forms/FormRegistry.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/SetupDialogs.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr const char* kSection = "Temperature limits";
constexpr int kTextNormal = 379, kTextTooHot = 380, kTextUnknown = 381;

// The limits by index: "Kestra1" .. "Kestra7" at 1 .. 7, "brev1" at 14,
// "brev2" at 15. A missing key is "0"; a value beyond 16 bits counts as 0.
void ReadLimits() {
  auto& block = Cam().block;
  const std::string file = App().gstrAppPath + "/" + TEMPERATURE_LIMITS_FILE;
  auto read = [&](const std::string& key) -> int16_t {
    try {
      // The conversion to 16 bits raises an error on overflow. Catching it per key disables only
      // that limit and lets the remaining keys load.
      return vb::CInt(vb::Val(qv::platform::ReadProfileString(file, kSection, key, "0")));
    } catch (const vb::VbError&) {
      return 0;
    }
  };
  for (int type = 1; type <= 7; ++type) block.aintTempLimit[type] = read("Kestra" + std::to_string(type));
  block.aintTempLimit[14] = read("brev1");
  block.aintTempLimit[15] = read("brev2");
  block.bolTempLimitsRead = vb::VB_TRUE;
}

int16_t ConnectedLimit() {
  const auto& cam = Cam();
  int32_t index = cam.CamVers.CameraType;
  // Types 6 and 7 with a nonzero sub-kind use the separate entries: 6 + 8 = 14 and 7 + 8 = 15.
  if ((index == 6 || index == 7) && cam.CamVers.lngSubKind != 0) index += 8;
  // A type outside the table counts as having no limit.
  if (index < 0 || index >= static_cast<int32_t>(cam.block.aintTempLimit.size())) return 0;
  return cam.block.aintTempLimit[static_cast<size_t>(index)];
}

bool AboutBoxOpen() { return Forms().IsLoaded("frmAbout"); }

void UpdateDisplay(int16_t limit) {
  // Without an enabled limit the labels keep their present text and colour, though the temperature
  // itself has already been stored.
  if (limit <= 0) return;
  const double t = Cam().block.dblCameraTemp;
  // The exact comparison works because TEMP_UNKNOWN stores this same constant. A temperature of
  // exactly -100 passed to TEMP_SET therefore also shows as unknown.
  const bool known = t != TEMPERATURE_UNKNOWN;
  // Reaching the limit already counts as too hot: with a limit of 60, 60.0 is red and 59.9 green.
  const bool tooHot = known && t >= limit;
  if (AboutBoxOpen()) {
    if (!known) {
      Setup().SetAboutTemperature(LangText(kTextUnknown), COLOR_BUTTON_TEXT);
    } else if (tooHot) {
      Setup().SetAboutTemperature(LangText(kTextTooHot), COLOR_RED);
    } else {
      Setup().SetAboutTemperature(LangText(kTextNormal), COLOR_GREEN);
    }
  }
  if (known) {
    Main().SetCameraTempLabel(tooHot ? COLOR_RED : COLOR_GREEN, true);
  } else {
    Main().SetCameraTempLabel(COLOR_BUTTON_TEXT, false);
  }
}

}  // namespace

int16_t ReadTemperatureLimits(int32_t op, double& temperature, int16_t visible) {
  auto& block = Cam().block;
  if (block.bolTempLimitsRead == 0) ReadLimits();
  const int16_t limit = ConnectedLimit();
  switch (op) {
    case TEMP_SET:
      block.dblCameraTemp = temperature;
      UpdateDisplay(limit);
      break;
    case TEMP_GET:
      temperature = block.dblCameraTemp;
      break;
    case TEMP_UNKNOWN:
      block.dblCameraTemp = TEMPERATURE_UNKNOWN;
      UpdateDisplay(limit);
      break;
    case TEMP_SHOW:
      UpdateDisplay(limit);
      break;
    case TEMP_LABELS_VISIBLE:
      // Visibility is switched whether or not a limit is enabled.
      Main().SetCameraTempLabelVisible(visible != 0);
      if (AboutBoxOpen()) Setup().SetAboutTemperatureVisible(visible != 0);
      break;
    // TEMP_QUERY lands here: it changes nothing and needs only the result below.
    default:
      break;
  }
  return vb::ToVbBool(limit > 0);
}

}  // namespace CamControl
