#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "neighbours/RecordingFiles.h"

// The recording files as the application's services and modules see them:
// the auto-save mode and its settings, the file dialog's raw saver and save
// mode, the save state and no-display flag the frame read-out asks, the
// frame-source switch and the raw header's info texts; it owns the AVI
// export dialog. The program installs
// it among the neighbours. User-interface thread only.
class frmAVI;
class frmFile;
class frmSetTakeGeo;
class frmSDWritingInfo;

class FilesModule : public RecordingFiles {
 public:
  FilesModule();
  ~FilesModule() override;

  // The AVI export dialog frmAVI (made with the module, registered by its
  // name).
  frmAVI& AviDialogForm() { return *m_aviDialog; }
  // The file dialog frmFile (made with the module, registered by its name).
  frmFile& FileDialogForm() { return *m_fileDialog; }
  // The take-geometry dialog frmSetTakeGeo (made with the module).
  frmSetTakeGeo& TakeGeometryForm() { return *m_takeGeometry; }
  // The SD-card writing window frmSDWritingInfo (made with the module).
  frmSDWritingInfo& SdWritingForm() { return *m_sdWriting; }

  std::string FileDialogTitle() const override;
  std::string BitmapFileName(int32_t frame) override;
  bool BitmapBayerChecked() const override;
  int32_t BitmapBayerStart() const override;
  int16_t AutoSaveMode() const override;
  void SetAutoSaveMode(int16_t mode) override;
  void SaveAutoSaveParam(int16_t key) override;
  void SaveAutoSaveParams() override;
  void SetFileDialogSaveMode(bool save) override;
  bool FileDialogSaveMode() const override;
  int32_t DoRawDataAutoSaveFileActions(int32_t command, int16_t freeDiskSpaceFlag, const std::string& fileName,
                                       int32_t& framesStored, int32_t& framesStoredNow) override;
  int16_t AutoSaveState() const override;
  bool NoFrameDisplay() const override;
  void SelectFrameSource(int32_t source) override;
  std::string RawFixedInfo() const override;
  std::string RawInfoText() const override;
  bool RawIrigB() const override;
  // gSaveFrameDestination, which the file dialog's save mode follows.
  void SetSaveDestination(int32_t destination) override;
  // The trigger frame of a sequence in the header of the open recording
  // file (0 for a sequence it does not hold).
  int32_t RecordHeaderTriggerFrame(int32_t sequence) override;
  void LoadAutoSaveParams() override;
  void SetRawData(int16_t rawData) override;
  void SetCommandLineSwitches(bool multiAutoSave, bool startRecordAfterPowerUp, bool testRaw) override;
  bool StartRecordAfterPowerUp() const override;
  void EnsureSequenceTables() override;
  int32_t AviRoi() const override;
  void InitRoiImage() override;
  // The play list's mirror in the AVI dialog (dialog 1).
  bool FrameListLoaded(int16_t dialog) const override;
  void AddFrameListEntry(int16_t dialog, const std::string& entry) override;
  void RemoveFrameListEntry(int16_t dialog, int32_t index) override;
  int32_t FrameListCount(int16_t dialog) const override;
  void SetFrameListHeight(int16_t dialog, int32_t twips) override;
  // The SD card (modSDCard) and its writing window.
  void OpenSdCardReader() override;
  int32_t ReadSdCardFrame(int32_t frame, bool show, bool setSlider) override;
  void CloseSdCardReader() override;
  void SetSdWritingTexts(int16_t title, int16_t message, int16_t abortQuestion, int16_t status1,
                         int16_t status2) override;
  void ShowSdWritingInfoModal() override;

 private:
  std::unique_ptr<frmFile> m_fileDialog;
  std::unique_ptr<frmAVI> m_aviDialog;
  std::unique_ptr<frmSetTakeGeo> m_takeGeometry;
  std::unique_ptr<frmSDWritingInfo> m_sdWriting;
};
