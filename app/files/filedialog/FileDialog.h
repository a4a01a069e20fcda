#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "save/RawSaver.h"

class BitmapSeries;
class Form;

// What the file dialog's controls show, by the controls' names: texts,
// captions, check and option values, visibility and enabling, the three
// lists (drive, folder, file) and the progress bar. The model writes it and
// the view shows it; the view writes a text box's text back when the user
// (or a mark of the cut range) changes it.
struct FileDialogControls {
  std::string caption = "File";
  std::string txtSearchSpec = "Text1";
  std::string txtFileExtension = "Text1";
  std::string txtFileExtensionTip;
  std::string lblCompFile = " ";
  std::string cmdOK = "&OK";
  bool cmdOKEnabled = true;
  std::string cmdFileDialog = "file diaolg";
  bool cmdFileDialogEnabled = true;
  std::string cmdCancel = "&Close";
  bool picMethodVisible = true;
  std::string optFromTo = "From/To";
  bool optFromToValue = true;
  std::string optList = "Frame-list";
  bool optListValue = false;
  bool optListVisible = true;
  std::string lblFromTo = "From         To";
  std::string txtFrom = "12345678";
  std::string txtTo = "12345678";
  bool lstFramesVisible = true;
  std::string listTip;  // lstFrames and optList
  std::string chkFileSaveDisplay = "Frames anzeigen";
  bool chkFileSaveDisplayValue = false;
  bool chkFileSaveDisplayVisible = true;
  std::string chkBayer = "monochrome => Bayer";
  bool chkBayerValue = false;
  std::string txtBayerStart = "0";
  bool bayerVisible = true;  // chkBayer, txtBayerStart, lblBayerStart
  bool progressVisible = false;
  int32_t progressMin = 0, progressMax = 100, progressValue = 0;
  std::string drvListDrive;               // a mount point
  std::vector<std::string> drvListItems;  // "/" and the mounted file systems
  std::string dirListPath;
  std::string filListPath;
  std::string filListPattern = "*.*";
  std::vector<std::string> filListItems;  // the folder's files matching the pattern
};

// The file dialog frmFile without widgets: its four modes (save or load a
// .rec file or a bitmap series), the form's state and every handler's logic,
// the last-path files "PaSave.DAT" and "PaLoad.DAT", and the raw saver it
// offers as the form's methods. The view (frmFile) calls the handlers with
// the user's actions and shows `c` after each; without a view the model runs
// as the form loaded without being shown. User-interface thread only.
class FileDialog : public RawSaverView {
 public:
  static constexpr int16_t PLACE_NUMBER = 5;
  static constexpr int32_t TOOL_TIP_FORM = 1;

  FileDialog();
  ~FileDialog() override;

  FileDialogControls c;

  // The public members of the form.
  bool bSaveFlag() const;
  void SetSaveFlag(bool save);
  const std::string& Title() const { return mstrTitle; }
  int32_t chkFileType() const;
  void cmdOK_Click();
  std::string PutFilePath(const std::string& strPath, bool bolSaveflag);
  std::string GetFilePath(bool bolSaveflag);
  void showBmpFileName(const std::string& strName);
  int32_t DoRawDataAutoSaveFileActions(int32_t iCommand, int16_t LetFreeDiskSpace, const std::string& strFilename,
                                       int32_t lngStartFrameOffset, int32_t& lngActRingFrameStored);
  bool SaveFromCameratoRaw() const;
  // The bitmap series (BitmapSeries): command 1 saves or loads it, command
  // 2 names frame `frame` of the series loaded last; 0 done, 2 a load given
  // up. Loading gives the bitmap file's name in `name`.
  int16_t DoFileActions(int32_t iCommand, int16_t freeSpace, int32_t frame, std::string& name);
  BitmapSeries& Series() { return *m_series; }
  // The format of frame numbers in bitmap names ("00000").
  const std::string& FrameNumberFormat() const { return mstrFrameNumberFormat; }

  // Form_Load (with the form, when there is one, to place it) and
  // Form_Unload.
  void Form_Load(Form* form);
  void Form_Unload();

  // The handlers, by control.
  void cmdCancel_Click();
  void cmdFileDialog_Click();
  void cmdOK_GotFocus() { mintRangeBoxFocus = 0; }
  void txtSearchSpec_KeyPress(int16_t& keyAscii);
  // The operator changed the box's text, by a key, Delete, a cut or a paste.
  void txtSearchSpec_Change() { mbolSearchSpecChanged = true; }
  void txtSearchSpec_LostFocus();
  void txtFileExtension_KeyPress(int16_t& keyAscii);
  void txtFileExtension_LostFocus();
  void filList_Click(const std::string& name);
  // mark 0: txtFrom, 1: txtTo.
  void txtRange_GotFocus(int16_t mark);
  void txtRange_KeyPress(int16_t mark, int16_t& keyAscii);
  void txtRange_Change(int16_t mark) { (mark == 0 ? mbolFromChanged : mbolToChanged) = true; }
  void txtRange_LostFocus(int16_t mark);
  void drvList_GotFocus() { mintRangeBoxFocus = 0; }
  void drvList_Change(const std::string& drive);
  void dirList_GotFocus() { mintRangeBoxFocus = 0; }
  void dirList_Change(const std::string& path);
  void dirList_Click(const std::string& folder);
  void optFromTo_Click();
  void optList_Click();
  void chkBayer_Click(bool checked);
  void txtBayerStart_KeyPress(int16_t& keyAscii);
  void txtBayerStart_Change();
  void chkFileSaveDisplay_Click(bool checked);

  // What only the view knows: the width of lblCompFile and the width a text
  // takes in it (pixels), the play list into lstFrames, the busy pointer,
  // closing the window. Unset, a label of 20 characters' width and nothing.
  std::function<int32_t()> compFileWidth;
  std::function<int32_t(const std::string&)> compFileTextWidth;
  std::function<void()> fillFrameList;
  std::function<void(bool)> setBusy;
  std::function<void()> unloadForm;
  // The progress bar or lblCompFile changed while a save runs.
  std::function<void()> progressChanged;
  // The files of a folder that match a pattern, without regard to case.
  static std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern);
  // "/" and the mounted file systems (pseudo file systems left out); the one
  // holding a folder.
  static std::vector<std::string> Drives();
  static std::string DriveOf(const std::string& folder);

  // RawSaverView: the saver reads and drives the controls above.
  std::string FromText() const override { return c.txtFrom; }
  std::string ToText() const override { return c.txtTo; }
  std::string SearchSpecText() const override { return c.txtSearchSpec; }
  std::string FileExtensionText() const override { return c.txtFileExtension; }
  bool FromToSelected() const override { return c.optFromToValue; }
  void SetCompFileCaption(const std::string& caption) override;
  void SetProgressRange(int32_t minimum, int32_t maximum) override;
  int32_t ProgressMax() const override { return c.progressMax; }
  void SetProgressValue(int32_t value) override;
  bool ProgressVisible() const override { return c.progressVisible; }
  void SetProgressVisible(bool visible) override;

  // The form's own state.
  bool mbolFrameList = false;
  bool mbolSaveRunning = false;
  int16_t mintRangeBoxFocus = 0;

 private:
  bool HandlesRecFile() const;
  void ApplySearchSpec();
  void ApplyRange(int16_t mark);
  void SetPattern(const std::string& pattern);
  void SetFolder(const std::string& folder, bool files);
  void Busy(bool busy);
  void Beep();

  std::string mstrTitle;
  std::string mstrFileExtension;
  bool mbolSearchSpecChanged = false;
  std::string mstrFrameNumberFormat = "00000";
  bool mbolFromChanged = false;
  bool mbolToChanged = false;
  int32_t mlngShownNameLength = 0;
  int32_t mlngShownNameKeep = 0;
  std::unique_ptr<BitmapSeries> m_series;
};
