#pragma once

#include <array>
#include <cstdint>
#include <string>

class frmMain;

// The main window's File menu load and save items with the file dialog
// frmFile, the play, recording and measuring dialogs, start record and the
// marker lines over the picture. The file dialog and the other shares'
// dialogs are reached by name through the form registry. State of frmMain;
// user-interface thread only.
class FileMenus {
 public:
  static constexpr const char* SAVE_TOOL_TIP = "Allowed only .bmp  or .rec (for raw[download] files).";

  explicit FileMenus(frmMain& form);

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

 private:
  void mnuLoadClick(int32_t enuFrameSource);
  void mnuSaveRaw_Bmp(int32_t enuFrameDestination);
  void FileLog(const std::string& fixedText);

  frmMain& m_form;
  std::array<int32_t, 4> m_markerLines{};
};
