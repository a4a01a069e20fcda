#pragma once

#include <cstdint>
#include <string>

// What the services use of the recording files and export (file dialog,
// AVI export, auto-save, SD-card reader). The files module implements it;
// the default answers as if none of it were there. User-interface thread
// only.
class RecordingFiles {
 public:
  virtual ~RecordingFiles() = default;

  // frmFile's own current title text, the base of its caption.
  virtual std::string FileDialogTitle() const { return {}; }

  // The first field of AutoSaveParam (giAutoSave): 1 saves a recording
  // automatically. The default keeps what it is given.
  virtual int16_t AutoSaveMode() const { return m_autoSave; }
  virtual void SetAutoSaveMode(int16_t mode) { m_autoSave = mode; }
  // modAutoSave::SaveAutoSaveParams with one key (AutoSaveKey: 17 is
  // "giAutoSave").
  virtual void SaveAutoSaveParam(int16_t key) { (void)key; }

  // frmFile::SaveMode, set True or False (the dialog is loaded if needed).
  virtual void SetFileDialogSaveMode(bool save) { (void)save; }

  // frmFile::DoRawDataAutoSaveFileActions: saves sequence gAutoSaveSequence;
  // 0 success, 1 and -3 failures the caller reports, else < 0.
  virtual int32_t DoRawDataAutoSaveFileActions(int32_t command, int16_t freeDiskSpaceFlag, const std::string& fileName,
                                               int32_t& framesStored, int32_t& framesStoredNow) {
    (void)command, (void)freeDiskSpaceFlag, (void)fileName, (void)framesStored;
    framesStoredNow = 0;
    return -1;
  }

  // modSDCard::CloseSdCardReader: nothing happens when none is open.
  virtual void CloseSdCardReader() {}
  // modSDCard::ReadSdCardFrame: reads frame `frame` of the card (once more
  // after reopening the reader when that fails); with `show` it shows it
  // through the raw playback's ShowFrameFromRawData.
  // 0 when read (the default has no card: -1).
  virtual int32_t ReadSdCardFrame(int32_t frame, bool show, bool setSlider) {
    (void)frame, (void)show, (void)setSlider;
    return -1;
  }

  // What the main window's save items set before they load frmFile:
  // gSaveDestination (0 bitmap files, 1 a .rec file). The SD card: the
  // reader opened as the frame source (modSDCard::OpenSdCardReader), the
  // five text numbers frmSDWritingInfo takes from its opener (title,
  // message, abort question, two status texts) and the dialog shown modal
  // by the main window. The trigger frame (second field) of a sequence in
  // the open recording file's header.
  virtual void SetSaveDestination(int32_t destination) { (void)destination; }
  virtual void OpenSdCardReader() {}
  virtual void SetSdWritingTexts(int16_t title, int16_t message, int16_t abortQuestion, int16_t status1,
                                 int16_t status2) {
    (void)title, (void)message, (void)abortQuestion, (void)status1, (void)status2;
  }
  virtual void ShowSdWritingInfoModal() {}
  virtual int32_t RecordHeaderTriggerFrame(int32_t sequence) {
    (void)sequence;
    return 0;
  }

  // glngAviRoi, the AVI export's cut-out region on the main picture (0
  // none), and frmAVI::InitRoiImage, which takes its new place.
  virtual int32_t AviRoi() const { return 0; }
  virtual void InitRoiImage() {}

  // The list boxes lstFrames of frmFile (dialog 0) and frmAVI (dialog 1),
  // which mirror the play list while their dialog is loaded: entries added
  // and removed, their count and height in twips; frmFile's options
  // optFromTo and optList, and frmFile::chkFileType (0 while it loads from
  // or saves to a .rec file).
  virtual bool FrameListLoaded(int16_t dialog) const {
    (void)dialog;
    return false;
  }
  virtual void AddFrameListEntry(int16_t dialog, const std::string& entry) { (void)dialog, (void)entry; }
  virtual void RemoveFrameListEntry(int16_t dialog, int32_t index) { (void)dialog, (void)index; }
  virtual int32_t FrameListCount(int16_t dialog) const {
    (void)dialog;
    return 0;
  }
  virtual void SetFrameListHeight(int16_t dialog, int32_t twips) { (void)dialog, (void)twips; }
  virtual void SetFileDialogFrameChoice(bool fromTo, bool list) { (void)fromTo, (void)list; }
  virtual int32_t chkFileType() const { return 1; }

  // gAutoSaveState (7 while a recording is saved automatically, 8 while the
  // file dialog saves), and the saving code's no-display flag (frames are
  // saved without being shown; it follows the display check boxes of the
  // file dialog and of the AVI export).
  virtual int16_t AutoSaveState() const { return 0; }
  virtual bool NoFrameDisplay() const { return m_noFrameDisplay; }
  virtual void SetNoFrameDisplay(bool noDisplay) { m_noFrameDisplay = noDisplay; }

  // Unloads the file dialog (gbolfrmFileLoaded) and the take-geometry
  // dialog (gSetTakeGeoFormOpen) where they are loaded.
  virtual void UnloadFileDialogs() {}

  // DeclaretionsMod::SelectFrameSource: makes the source (0 camera, 1 bitmap
  // files, 2 .rec file, 3 SD card) current and copies its colour settings.
  virtual void SelectFrameSource(int32_t source) { (void)source; }
  // frmFile::DoFileActions(2, 0, frame, name): the file name of bitmap
  // `frame` of the bitmap series; the file dialog's check box chkBayer and
  // its Bayer start; the series' drive, folder, "\", base name and ".bmp";
  // the name of the open .rec file (AutoSaveParam.strRawFileShown); the
  // file dialog's source selection set back to the camera (0).
  virtual std::string BitmapFileName(int32_t frame) {
    (void)frame;
    return {};
  }
  virtual bool BitmapBayerChecked() const { return false; }
  virtual int32_t BitmapBayerStart() const { return 0; }
  virtual std::string BitmapSeriesText() const { return {}; }
  virtual std::string RawFileShown() const { return {}; }
  virtual void ResetLoadSource() {}

  // frmFile::SaveMode as the dialog holds it.
  virtual bool FileDialogSaveMode() const { return false; }

  // modAutoSave::SaveAutoSaveParams(True): writes every auto-save setting.
  virtual void SaveAutoSaveParams() {}

  // The RawHeader of the open raw file or SD-card recording: its fixed info
  // part and info text (96 characters each, trailing blanks kept) and its
  // IRIG-B flag.
  virtual std::string RawFixedInfo() const { return std::string(96, ' '); }
  virtual std::string RawInfoText() const { return std::string(96, ' '); }
  virtual bool RawIrigB() const { return false; }

  // The file dialog frmFile (its loaded flag is the form's): Enabled of its
  // browse and OK buttons cmdFileDialog and cmdOK.
  virtual void SetFileDialogButtonsEnabled(bool enabled) { (void)enabled; }
  // DeclaretionsMod::ShowColourMenus: the main window's high-quality colour
  // item mnuHQcolor shown exactly when `show`.
  virtual void ShowColourMenus(bool show) { (void)show; }
  // What the start-up asks of the files module: the auto-save settings
  // loaded (modAutoSave::LoadAutoSaveParams); AutoSaveParam's iRawData and
  // its two command-line switches; the "testraw" switch; both raw headers'
  // sequence tables grown to their size (DeclaretionsMod::EnsureSequenceTable).
  virtual void LoadAutoSaveParams() {}
  virtual void SetRawData(int16_t rawData) { (void)rawData; }
  virtual void SetCommandLineSwitches(bool multiAutoSave, bool startRecordAfterPowerUp, bool testRaw) {
    (void)multiAutoSave, (void)startRecordAfterPowerUp, (void)testRaw;
  }
  virtual bool StartRecordAfterPowerUp() const { return false; }
  virtual void EnsureSequenceTables() {}
  // What the shut-down asks: a file save running (gbolSaving) and its
  // cancel request (gbolSaveCancel); the AVI export running
  // (gbolAviExportActive) and its end (glngAviExportState = 0); and
  // gAutoSaveState set (the recording abort resets it).
  virtual bool Saving() const { return false; }
  virtual void CancelSave() {}
  virtual bool AviExportActive() const { return false; }
  virtual void StopAviExport() {}
  virtual void SetAutoSaveState(int16_t state) { (void)state; }
  // AutoSaveParam: the folder of the last automatic save followed by that
  // file's name.
  virtual std::string LastAutoSavePath() const { return {}; }

 private:
  int16_t m_autoSave = 0;
  bool m_noFrameDisplay = false;
};
