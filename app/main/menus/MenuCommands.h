#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class Form;
class frmMain;
namespace qv::ui {
class ControlRef;
}

// The main window's menu commands: the dialog table of the Camera,
// Filter, View, Help and File menus with its place numbers and questions,
// the camera's standby and SD-card writing, the View and Record toggles,
// raw display, the information line, the language, help, the status-area
// clicks and the frame information kept for the AVI export. Other shares'
// dialogs are reached by name through the form registry. State of frmMain;
// user-interface thread only.
class MenuCommands {
 public:
  static constexpr int16_t NO_PLACE = -1;

  explicit MenuCommands(frmMain& form);

  // Shows the dialog modeless, owned by the main window, in window state
  // normal, and places it by its number (NO_PLACE: not placed). Null: no
  // such dialog.
  static Form* ShowDialog(frmMain& owner, const char* name, int16_t place);
  // Applies `apply` to the named control of a dialog when it has one.
  static void SetFormControl(Form& form, const char* control, const std::function<void(qv::ui::ControlRef&)>& apply);

  // Dialogs.
  void mnuCameraSetup_Click();
  void mnuAdapterSelect_Click();
  void mnuLoadFactoryProfile_Click();
  void mnuLastRecordingGeo_Click();
  void mnuDownloadFirmware_Click();
  void LoadFilterForm();
  void mnuGammaCorrection_Click();
  void mnuSaveAVI_Click();
  void mnuInfotext_Click();
  void mnuCrossHair_Click();
  void mnuInfo_Click();
  // Camera commands.
  void mnuCameraStandby_Click();
  void mnuSave2SDCard_Click();
  void mnuLoadSDCard_Click();
  // Toggles.
  void mnuBayerBinning_Click();
  void mnuRecordAndDisplay_Click();
  void mnuFastLiveMode_Click();
  void mnuHQcolor_Click();
  void mnuCameraTemp_Click();
  void mnuDisplayPpin_Click();
  void mnuRaw_Click();
  void mnuInfoLine_Click();
  // Language and help.
  void mnuEnglish_Click() { SaveLanguageChoice(true); }
  void mnuGerman_Click() { SaveLanguageChoice(false); }
  void mnuStartHelp_Click();
  // Status area.
  void imgPixelSource_Click();
  void LBLiNFO_Click();
  void lblTestAusgaben_DblClick();
  void setframeInfoForAvi(int32_t lngFrameNr, int16_t intRing, double dblBasetime, double dblElaps);

  // The texts frmSDWritingInfo takes from its opener: title, message, abort
  // question and two status texts.
  std::array<int16_t, 5> SdWritingTexts() const { return m_sdTexts; }

 private:
  Form* ShowDialog(const char* name, int16_t place);
  void SaveLanguageChoice(bool bolEnglish);

  frmMain& m_form;
  std::array<int16_t, 5> m_sdTexts{};
};
