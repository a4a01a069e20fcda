#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SetupControls.h"
#include "avi/AviExport.h"

class Form;

// One control of the AVI export dialog as its code sees it, a control of the
// forms' control model: the text (text and combo boxes) or caption in
// `caption`, enabled, visible, the value (check boxes and option buttons
// 0/1, the slider, the progress bar) and a range.
using AviControl = SetupControls::Control;

// The AVI export dialog frmAVI without widgets: its controls by name, the
// dialog's state (loaded, writing, busy, option guard, edited range boxes),
// the export run it owns (options record, name buffer, metadata, play-list
// cursor) and every handler's logic. The view (AviDialogView) hands it the
// user's actions and shows `c` after each; without a view it runs as the
// form loaded without being shown. User-interface thread only; during an
// export the frame loop lets events run, so the handlers of the controls
// left enabled run between frames.
class AviDialog : public AviExportHost {
 public:
  static constexpr int16_t PLACE_NUMBER = 6;
  static constexpr int32_t TOOL_TIP_FORM = 8;

  AviDialog();

  // The controls by name; an unknown name is a fault of the caller
  // (std::out_of_range).
  AviControl& c(const std::string& name) { return m_controls.at(name); }
  const AviControl& c(const std::string& name) const { return m_controls.at(name); }
  const std::vector<std::string>& ControlNames() const { return m_order; }
  std::string caption;

  AviExport& Export() { return m_export; }
  qv::avi::AviWriterOptions& opt() { return m_export.opt; }
  bool Loaded() const { return m_loaded; }
  bool Writing() const { return m_export.writing; }
  bool Busy() const { return m_export.busy; }

  // Form_Load (with the form, when there is one, to place it) and the
  // unload handler: `cancel` set to 1 keeps the dialog open.
  void Form_Load(Form* form);
  void Form_Unload(int16_t& cancel);

  // The public procedures.
  int32_t InitRoiImage() override;
  void SetFromToProcessing(int16_t command, const std::string& strFinished) override;
  void ShowInfo() override;
  void StartDisplayingAvi() { cmdPlayAvi_Click(); }
  void StartMakingAVi();
  static std::string FourCCToText(uint32_t value);

  // The handlers, by control.
  // A range box typed in, emptied or pasted into and not yet left is taken
  // (limited to the recording) before the export counts its frames.
  void cmdStart_Click();
  void cmdCancel_Click();
  void cmdClose_Click();
  void cmdCompressor_Click();
  void cmdAVIFileName_Click();
  void cmdPlayAvi_Click();
  void chkAusschnitt_Click();
  void chkAviDisplay_Click();
  void chkChangeDirection_Click();
  void optList_Click();
  void optLoop_Click();
  void cmbFramerate_Change();
  void cmbFramerate_Click();
  void cmbFramerate_LostFocus();
  void sldPercent_Click();
  void sldPercent_Scroll() { sldPercent_Click(); }
  void sldPercent_Change();
  void sldPercent_KeyDown(int16_t keyCode);
  // mark 0: txtStart, 1: txtStop. KeyPress sets keyAscii to 0 to swallow.
  void txtRange_GotFocus(int16_t mark);
  void txtRange_KeyPress(int16_t mark, int16_t& keyAscii);
  // The operator changed the box's text, by a key, Delete, a cut or a paste.
  void txtRange_Change(int16_t mark);
  void txtRange_LostFocus(int16_t mark);
  void txtAVIFileName_GotFocus();

  // What only the view can do; unset, nothing (pump: the application's
  // pending events).
  std::function<void()> fillFrameList;           // the play list into lstFrames
  std::function<void()> unloadForm;              // closes the window (Unload Me)
  std::function<void()> redraw;                  // shows the controls at once
  std::function<void*()> windowHandle;           // the owner of the compressor choice
  std::function<void(int32_t start)> selectAll;  // a range box's whole text (0 start, 1 stop)
  std::function<void(int32_t position)> setFileNameCaret;
  std::function<void(int32_t position)> setFrameRateCaret;
  std::function<void()> pump;

  // AviExportHost.
  std::string FileNameText() const override { return c("txtAVIFileName").caption; }
  void SetFileNameText(const std::string& text) override { c("txtAVIFileName").caption = text; }
  std::string StartText() const override { return c("txtStart").caption; }
  std::string StopText() const override { return c("txtStop").caption; }
  int32_t Percent() const override { return c("sldPercent").value; }
  bool ListSelected() const override { return c("optList").value != 0; }
  bool ShowFramesChecked() const override { return c("chkAviDisplay").value != 0; }
  bool ChangeDirectionChecked() const override { return c("chkChangeDirection").value != 0; }
  std::string FrameRateText() const override { return c("cmbFramerate").caption; }
  std::string CodecFourCCCaption() const override { return c("lblCodecFourCC").caption; }
  std::string DescriptionCaption() const override { return c("lblDescription").caption; }
  void SetProgressCaption(const std::string& text) override { c("lblProgress").caption = text; }
  void SetTimeLeftCaption(const std::string& text) override { c("lblTimeLeft").caption = text; }
  void SetProgressMin(int32_t value) override { c("pgbAVI").min = value; }
  void SetProgressMax(int32_t value) override { c("pgbAVI").max = value; }
  void SetProgressValue(int32_t value) override { c("pgbAVI").value = value; }
  int32_t ProgressMin() const override { return c("pgbAVI").min; }
  int32_t ProgressMax() const override { return c("pgbAVI").max; }
  void SaveAviDialogSettings() override;
  void PumpEvents() override;
  double Now() const override;
  void EndProgram() override;

  void LoadAviDialogSettings();
  // The two option files in the data folder.
  static std::string SettingsFile();
  static std::string CompressorFile();

 private:
  void Add(const std::string& name, const std::string& text = {});
  void SetFrameRateFromText(bool atLeastOne);
  void TakeRange(int16_t mark);

  std::map<std::string, AviControl> m_controls;
  std::vector<std::string> m_order;
  AviExport m_export{*this};
  bool m_loaded = false;
  bool m_optionGuard = false;
  bool m_edited[2] = {false, false};
};

// The loaded flag the rest of the application reads.
bool& gbolfrmAVILoaded();
