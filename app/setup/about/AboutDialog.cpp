/*
 * Builds the controls of a dialog box, labels them with numbered language texts and fills them
 * from the record of the identified camera. The constructor creates the controls by name, and the
 * later methods address them by those names. Form_Load sets the fixed texts, then either writes
 * question marks or hands over to ShowCamera, which reads the shared camera and application state.
 * The temperature row can also be rewritten from outside through SetTemperature and
 * SetTemperatureVisible. Closing goes through the unload hook, and Form_Unload clears the flag
 * that Form_Load raised.
 */
#include "AboutDialog.h"

#include <cmath>

#include "AppState.h"
#include "CamState.h"
#include "GetAdaptesrInfo.h"
#include "conversions/Temperature.h"
#include "forms/Form.h"
#include "forms/MessageBox.h"
#include "forms/PlaceForm.h"
#include "forms/Titles.h"
#include "frames/FrameRanges.h"
#include "ini/IniFile.h"
#include "log/LogFlags.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "params/CamParTable.h"
#include "requests/SkipOnFault.h"
#include "vb/VbText.h"

namespace {

using Kind = SetupControls::Kind;
constexpr int32_t kRow = 255;
constexpr int32_t kCaptionLeft = 120, kCaptionWidth = 2300, kValueLeft = 2500, kValueWidth = 3900;

// The caption and value labels of the camera frame, top to bottom.
constexpr const char* kLines[][2] = {
    {"lblSerialNumberTxt", "lblSerialNumber"},     {"lblIdentifiertxt", "lblIdentifier"},
    {"lblCameraVersionTxt", "lblCameraVersion"},   {"lblMacAdressTxt", "lblMacAdress"},
    {"lblIPAdressTxt", "lblIPAdress"},             {"lblModelTypeTxt", "lblModelType"},
    {"lblColorTxt", "lblColor"},                   {"lblFrameMemoryTxt", "lblFrameMemory"},
    {"lblFeaturesTxt", "lblFeatures"},             {"lblRamChiptxt", "lblRamChip"},
    {"lblCameraTemperatureTxt", "lblCameraTemperature"},
};

// Option fields are 16-bit flags in which any value other than 0 counts as set, so both 1 and -1
// mean yes.
bool Flag(int16_t value) { return value != 0; }

// Looks at the first frame source only. The feature letter C and the colour row both ask here, so
// the two cannot disagree.
bool ColourSensor() { return Cam().CamVers.gaFrameSourceParams[0].colorMode2 == 1; }

}  // namespace

AboutDialog::AboutDialog(Form& form, DialogHooks hooks) : m_form(form), m_hooks(std::move(hooks)) {
  c.Add("picIcon", -1, Kind::PictureBox, "", 120, 120, 480, 480);
  c.Add("lblTitle", -1, Kind::Label, "", 840, 120, 5900, kRow);
  c.Add("lblVersion", -1, Kind::Label, "", 840, 420, 5900, kRow);
  c.Add("lblDescription", -1, Kind::Label, "", 840, 720, 5900, 2 * kRow);
  c.Add("fraCameraSerialNr", -1, Kind::Frame, "", 120, 1320, 6600, 3660);
  // Rows are 300 apart and kRow high. The eleventh starts at 3300 and ends at 3555, just inside
  // the frame height of 3660, so another row needs a taller frame.
  int32_t top = 300;
  for (const auto& line : kLines) {
    c.Add(line[0], -1, Kind::Label, "fraCameraSerialNr", kCaptionLeft, top, kCaptionWidth, kRow);
    c.Add(line[1], -1, Kind::Label, "fraCameraSerialNr", kValueLeft, top, kValueWidth, kRow);
    top += 300;
  }
  c.Add("lblDisclaimer", -1, Kind::Label, "", 120, 5100, 6600, 3 * kRow);
  c.Add("cmdOK", -1, Kind::Button, "", 5220, 6000, 1500, 375, "OK");
  c.Add("Command1", -1, Kind::Button, "", 3600, 6000, 1500, 375, "Info");
  // The handlers capture this, so the dialog must stay at the same address for as long as c can
  // deliver clicks.
  c.OnClick("cmdOK", [this](int) { cmdOK_Click(); });
  c.OnClick("Command1", [this](int) { Command1_Click(); });
}

// The hook may be left empty, and calling an empty std::function would throw, hence the test.
void AboutDialog::Changed() {
  if (m_hooks.changed) m_hooks.changed();
}

void AboutDialog::strAddFeature(std::string& strAllFeature, const std::string& strSingleFeature,
                                const std::string& strDelimiter) {
  // An option the camera lacks arrives as an empty string. Returning before the delimiter is added
  // keeps "C" from becoming "C, ".
  if (strSingleFeature.empty()) return;
  if (!strAllFeature.empty()) strAllFeature += strDelimiter;
  strAllFeature += strSingleFeature;
}

// The size must equal one of the known sizes exactly, otherwise the result is empty and the
// feature list skips it. The same size means different options by type: gMemSize8GB gives "M6" for
// type 4 but "M13" for type 6.
std::string AboutDialog::getMemoryOptionString(int32_t intModelType, int32_t lngMemsize) {
  const CamState& cam = Cam();
  const bool is2 = lngMemsize == cam.gMemSize2GB;
  const bool is4 = lngMemsize == cam.gMemSize4GB;
  const bool is8 = static_cast<double>(lngMemsize) == cam.gMemSize8GB;
  switch (intModelType) {
    case 1:
      return is2 ? "M6" : "";
    case 2:
    case 3:
      return is4 ? "M6" : "";
    case 4:
    case 5:
    case 7:
      return is4 ? "M3" : is8 ? "M6" : "";
    case 6:
      return is4 ? "M6" : is8 ? "M13" : "";
    default:
      return "";
  }
}

// The umlaut is written as its two UTF-8 bytes. The escape \xBC ends there only because the next
// letter, g, is not a hex digit; a letter from a to f would be swallowed into it.
void AboutDialog::StartSysInfo() {
  // The platform keeps no record of a system-information tool.
  KGRAB::ShowMsgBox("Systeminformationen sind momentan nicht verf\xC3\xBCgbar", KGRAB::vbExclamation,
                    App().gstrMsgTitle);
}

void AboutDialog::SetTemperature(const std::string& caption, uint32_t foreColor) {
  c.SetCaption("lblCameraTemperature", caption);
  c.SetForeColor("lblCameraTemperature", -1, foreColor);
  Changed();
}

// Value and caption are switched together, so neither is left standing alone in the frame.
void AboutDialog::SetTemperatureVisible(bool visible) {
  c.SetVisible("lblCameraTemperature", visible);
  c.SetVisible("lblCameraTemperatureTxt", visible);
  Changed();
}

void AboutDialog::Form_Load() {
  RunningScope running(m_depth);
  AppState& app = App();
  // Raised before the title call further down, which depends on the box counting as loaded.
  // Form_Unload sets it back to 0.
  app.gbolAboutFormLoaded = -1;
  // Wraps a single call so that a fault in placing the form or setting its title does not stop the
  // labels from being filled.
  const auto step = [](const std::function<void()>& body) { CamControl::SkipQuietly(body); };
  step([&] { KGRAB::PlaceForm(m_form, FORM_NUMBER); });
  c.SetCaption("fraCameraSerialNr", LangText(218));
  c.SetCaption("lblTitle", LangText(155));
  c.SetCaption("lblDescription", LangText(149));
  c.SetCaption("lblDisclaimer", LangText(150));
  c.SetCaption("lblSerialNumberTxt", LangText(219));
  c.SetCaption("lblIdentifiertxt", LangText(246));
  c.SetCaption("lblCameraVersionTxt", LangText(220));
  c.SetCaption("lblMacAdressTxt", LangText(252));
  c.SetCaption("lblIPAdressTxt", LangText(250));
  c.SetCaption("lblModelTypeTxt", LangText(333));
  c.SetCaption("lblFrameMemoryTxt", LangText(332));
  c.SetCaption("lblCameraTemperatureTxt", LangText(378));
  c.SetCaption("lblColorTxt", LangText(334));
  c.SetCaption("lblVersion", Cam().gstrVersionText);
  // The title routine writes only into a loaded box.
  m_form.SetCaption(LangText(151));
  step([] { KGRAB::SetTitleFrmAbout(); });
  // Without an identified camera ShowCamera is not run, so no field of the camera record reaches
  // the labels. The frame memory is set apart because its question mark keeps the unit text.
  if (Cam().CamVers.bolIdentified == 0) {
    for (const char* name : {"lblModelType", "lblColor", "lblCameraVersion", "lblSerialNumber", "lblIdentifier",
                             "lblMacAdress", "lblIPAdress", "lblFeatures", "lblRamChip", "lblCameraTemperature"}) {
      c.SetCaption(name, "?");
    }
    c.SetCaption("lblFrameMemory", "? " + LangText(331));
  } else {
    ShowCamera();
  }
  Changed();
}

void AboutDialog::ShowCamera() {
  const AppState& app = App();
  const CamVersRecord& vers = Cam().CamVers;
  const bool service = (app.gLogFlags & FLAG_SERVICE) != 0;
  const int32_t type = vers.CameraType;

  // 1. The features, 2. the correction letters.
  c.SetCaption("lblFeaturesTxt", LangText(349));
  std::string features;
  const std::string delimiter = ", ";
  // The order of these calls is the order of the list on screen. A colour camera with only
  // bolOptionHG set shows "C, HG".
  strAddFeature(features, ColourSensor() ? "C" : "", delimiter);
  strAddFeature(features, Flag(vers.bolOptionHG) ? "HG" : "", delimiter);
  strAddFeature(features, Flag(vers.bolGlintra) ? "GT" : "", delimiter);
  strAddFeature(features, Flag(vers.bolOptionIG) ? "IG" : "", delimiter);
  strAddFeature(features, getMemoryOptionString(type, vers.lngMemorySize), delimiter);
  strAddFeature(features, Flag(vers.bolMultiSequence) ? "MS" : "", delimiter);
  strAddFeature(features, Flag(vers.bolOptionPR) ? "PR" : "", delimiter);
  strAddFeature(features, Flag(vers.bolOptionSB) ? "SB" : "", delimiter);
  strAddFeature(features, Flag(vers.bolOptionSD) ? "SD" : "", delimiter);
  const int set = KGRAB::GetCamParSetBase();
  // A parameter counts as on only above 0, so a negative value is treated like 0.
  const auto on = [&](int row) { return app.gaCamPar(set, row) > 0; };
  std::string letters;
  // Type 5 passes both this test and the next one, so with all four corrections on it shows
  // "spea", while type 3 can show at most "sp" and type 4 at most "ea".
  if (type == 3 || type == 5) {
    if (on(CP_shutterline_correction_offset)) letters += "s";
    if (on(CP_enable_bad_pixel_correction)) letters += "p";
  }
  if (type == 4 || type == 5) {
    if (on(CP_enable_exchange_columns)) letters += "e";
    if (on(CP_enable_ADC_offset_table)) letters += "a";
  }
  // The letters are joined with a blank instead of a comma: "C, HG" and "sp" become "C, HG sp".
  // With no features before them they stand alone.
  strAddFeature(features, letters, " ");
  c.SetCaption("lblFeatures", features);
  c.SetVisible("lblFeatures", !features.empty());
  c.SetToolTip("lblFeatures", -1,
               "C = color, HG = Hi-G, GT = " + LangText(347) +
                   ", IG = IRIG-B, M3 = 3 sec, M6 = 6 sec, M13 = 13 sec, MS = " + LangText(348) +
                   ", PR = Power-On Recording, SB = Standby, SD = Save to SD Card");

  // 4. The RAM chip, in service mode.
  c.SetVisible("lblRamChip", false);
  // The row starts hidden and is shown again only for types 4 to 7 in service mode.
  c.SetVisible("lblRamChiptxt", false);
  c.SetForeColor("lblRamChip", -1, CamControl::COLOR_BUTTON_TEXT);
  if (type >= 4 && type <= 7 && service) {
    // Only the low byte counts. Bit value 4 selects single die, and bit value 8 then selects the
    // size, with a different meaning for each: 0x0C gives "single die, 1 GB", 0x08 gives "dual
    // die, 4 GB", and 0x00 gives "dual die, 2 GB".
    const int32_t low = vers.StateWord & 0xFF;
    const bool bit3 = (low & 8) != 0;
    const std::string chip =
        (low & 4) != 0 ? std::string("single die, ") + (bit3 ? "1 GB" : "2 GB")
                       : std::string("dual die, ") + (bit3 ? "4 GB" : "2 GB");
    c.SetCaption("lblRamChip", chip);
    c.SetVisible("lblRamChip", true);
    c.SetVisible("lblRamChiptxt", true);
  }

  // 5. Model and colour; 6. the frame memory in GiB.
  c.SetCaption("lblModelType", vers.strModelName.empty() ? vers.strCameraTypeName : vers.strModelName);
  c.SetCaption("lblColor", LangText(ColourSensor() ? 329 : 330));
  // The divisor is 2^30 / 8, which makes up for dividing the size by 8 first. With units of 4096
  // bytes, 1048576 units give 131072 x 4096 / 134217728 = 4. The first division is in integers and
  // drops a remainder of up to 7 units.
  const double gib =
      static_cast<double>(vers.lngMemorySize / 8) * static_cast<double>(Cam().gMemoryUnitBytes) / 134217728.0;
  c.SetCaption("lblFrameMemory", vb::Trim(std::to_string(static_cast<int64_t>(std::nearbyint(gib)))) + " " +
                                     LangText(331));

  // 7. Identity and addresses; 8. the identifier in service mode.
  c.SetCaption("lblCameraVersion", vers.strFirmware);
  c.SetCaption("lblSerialNumber", vers.strSerialNumber);
  c.SetCaption("lblIdentifier", vers.strIdentifier);
  // Each address is read in its own guarded call, so a fault with the MAC address still leaves the
  // IP address to be shown.
  CamControl::SkipQuietly([&] { c.SetCaption("lblMacAdress", IniFile::ReadCameraMAC()); });
  CamControl::SkipQuietly([&] { c.SetCaption("lblIPAdress", GetAdaptesrInfo::GetCameraIPAddress()); });
  c.SetVisible("lblIdentifiertxt", service);
  c.SetVisible("lblIdentifier", service);

  // 9. The temperature lines.
  double temperature = 0;
  // The first request settles whether the row is visible, passing the state of the temperature
  // menu item as -1 or 0. The second one asks for the temperature to be shown.
  CamControl::ReadTemperatureLimits(CamControl::TEMP_LABELS_VISIBLE, temperature,
                                    Main().CameraTempMenuChecked() ? -1 : 0);
  CamControl::ReadTemperatureLimits(CamControl::TEMP_SHOW, temperature, 0);
}

void AboutDialog::cmdOK_Click() {
  if (m_hooks.unload) m_hooks.unload();
}

void AboutDialog::Form_Unload() { App().gbolAboutFormLoaded = 0; }
