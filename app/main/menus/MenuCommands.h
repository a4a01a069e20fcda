#pragma once

#include <array>
#include <cstdint>
#include <string>

class Form;
class frmMain;

// The main window's menu commands: the File menu's load and save items
// with the file dialog frmFile, the play, recording and measuring dialogs,
// start record and the marker lines; the dialog table of the Camera,
// Filter, View, Help and File menus with its place numbers and questions,
// the camera's standby and SD-card writing, the View and Record toggles,
// raw display, the information line, the language, help, the status-area
// clicks and the frame information kept for the AVI export. Other shares'
// dialogs are reached by name through the form registry. State of frmMain;
// user-interface thread only.
class MenuCommands {
 public:
  static constexpr const char* SAVE_TOOL_TIP = "Allowed only .bmp  or .rec (for raw[download] files).";

  explicit MenuCommands(frmMain& form);

  // File items.
  void mnuLoad_Click();
  void mnuLoadRaw_Click();
  void mnuSave_Click();
  void mnuSaveRaw_Click();
  void mnuPlaySettings_Click();
  void mnuRecordSettings_Click();
  void mnuStartRecord_Click();
  void mnuMeasure_Click();
  void mnuMarker_Click(int16_t Index);
  int32_t MarkerLine(int index) const { return m_markerLines.at(static_cast<size_t>(index)); }
  // gbolTriggerFormHidden: the recording loop hid the trigger dialog.
  bool TriggerFormHidden() const { return m_triggerFormHidden; }
  void SetTriggerFormHidden(bool hidden) { m_triggerFormHidden = hidden; }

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
  void mnuLoadClick(int32_t enuFrameSource);
  void mnuSaveRaw_Bmp(int32_t enuFrameDestination);
  void FileLog(const std::string& fixedText);
  // Shows the dialog modeless, owned by the main window, in window state
  // normal, and places it by its number (-1: not placed). Null: no such
  // dialog.
  Form* ShowDialog(const char* name, int16_t place);
  void SaveLanguageChoice(bool bolEnglish);

  frmMain& m_form;
  std::array<int32_t, 4> m_markerLines{};
  std::array<int16_t, 5> m_sdTexts{};
  bool m_triggerFormHidden = false;
};
