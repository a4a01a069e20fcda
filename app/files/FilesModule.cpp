/*
 * Passes the application's requests about recording files on to where the work is done: the shared
 * state behind FilesMod(), the dialogs this object owns, or the functions of the auto-save,
 * frame-source and SD-card modules. The object holds nothing but its dialogs, so a setting changed
 * here is at once visible to code that reads the shared state directly. The two calls that load or
 * show a window first check for a QApplication, so they can also be made without a user interface.
 */
#include "FilesModule.h"

#include "AppState.h"
#include <QApplication>

#include "FilesState.h"
#include "rec/RawHeader.h"
#include "avi/frmAVI.h"
#include "filedialog/frmFile.h"
#include "takegeo/frmSetTakeGeo.h"
#include "sdcard/frmSDWritingInfo.h"
#include "sdcard/modSDCard.h"
#include "save/AutoSave.h"
#include "save/FrameSources.h"
#include "save/RawSaver.h"

FilesModule::FilesModule()
    : m_fileDialog(std::make_unique<frmFile>()),
      m_aviDialog(std::make_unique<frmAVI>()),
      m_takeGeometry(std::make_unique<frmSetTakeGeo>()),
      m_sdWriting(std::make_unique<frmSDWritingInfo>()) {}

// Defined here because the header only declares the dialog classes, and unique_ptr needs the
// complete types to delete them.
FilesModule::~FilesModule() = default;

std::string FilesModule::FileDialogTitle() const { return m_fileDialog->Model().Title(); }

// The file action fills the name through its reference argument; if it sets none, the caller gets
// an empty string.
std::string FilesModule::BitmapFileName(int32_t frame) {
  std::string name;
  m_fileDialog->Model().DoFileActions(2, 0, frame, name);
  return name;
}

bool FilesModule::BitmapBayerChecked() const { return FilesMod().gbolBitmapBayer; }

int32_t FilesModule::BitmapBayerStart() const { return FilesMod().gintBitmapBayerStart; }

int16_t FilesModule::AutoSaveMode() const { return FilesMod().AutoSaveParam.giAutoSave; }

// Changes the value in the shared state only; storing it takes a separate call of one of the save
// methods below.
void FilesModule::SetAutoSaveMode(int16_t mode) { FilesMod().AutoSaveParam.giAutoSave = mode; }

void FilesModule::SaveAutoSaveParam(int16_t key) { modAutoSave::SaveAutoSaveParams(key); }

// Uses the same function as the single-key save, with ASK_ALL in place of one key.
void FilesModule::SaveAutoSaveParams() { modAutoSave::SaveAutoSaveParams(ASK_ALL); }

void FilesModule::SetFileDialogSaveMode(bool save) {
  // Setting the form's property loads it (not shown), as the savers' callers
  // rely on its controls.
  if (!m_fileDialog->IsLoaded() && QApplication::instance() != nullptr) m_fileDialog->Load();
  // The model receives the flag even when the form could not be loaded for lack of a QApplication.
  m_fileDialog->Model().SetSaveFlag(save);
}

// Reads the flag from the shared saver object, not from the dialog's model that the setter goes
// through.
bool FilesModule::FileDialogSaveMode() const { return FilesMod().fileDialogSaver->bSaveFlag; }

int32_t FilesModule::DoRawDataAutoSaveFileActions(int32_t command, int16_t freeDiskSpaceFlag,
                                                  const std::string& fileName, int32_t& framesStored,
                                                  int32_t& framesStoredNow) {
  return FilesMod().fileDialogSaver->DoRawDataAutoSaveFileActions(command, freeDiskSpaceFlag, fileName, framesStored,
                                                                  framesStoredNow);
}

// The save state is kept in the application state, unlike the other values here, which come from
// FilesMod().
int16_t FilesModule::AutoSaveState() const { return App().gLastAction; }

bool FilesModule::NoFrameDisplay() const { return FilesMod().gbolNoFrameDisplay; }

// The namespace is needed: an unqualified call would find this method again and recurse without
// end. The same holds for the SD-card calls below.
void FilesModule::SelectFrameSource(int32_t source) { DeclaretionsMod::SelectFrameSource(source); }

std::string FilesModule::RawFixedInfo() const { return FilesMod().RawHeader.CompleteFixedInfoPart; }

std::string FilesModule::RawInfoText() const { return FilesMod().RawHeader.InfoText; }

bool FilesModule::RawIrigB() const { return FilesMod().RawHeader.IrigBEnabled; }

void FilesModule::SetSaveDestination(int32_t destination) { FilesMod().gSaveFrameDestination = destination; }

int32_t FilesModule::RecordHeaderTriggerFrame(int32_t sequence) {
  const auto& sequences = FilesMod().RawHeader.Sequences;
  // Sequences count from 0, so with three entries 0 to 2 are valid; an empty table answers 0 for
  // every number.
  if (sequence < 0 || static_cast<size_t>(sequence) >= sequences.size()) return 0;
  return sequences[static_cast<size_t>(sequence)].TriggerFrameNumber;
}

void FilesModule::LoadAutoSaveParams() { modAutoSave::LoadAutoSaveParams(); }

void FilesModule::SetRawData(int16_t rawData) { FilesMod().AutoSaveParam.iRawData = rawData; }

void FilesModule::SetCommandLineSwitches(bool multiAutoSave, bool startRecordAfterPowerUp, bool testRaw) {
  auto& files = FilesMod();
  files.AutoSaveParam.bolMultiAutoSave = multiAutoSave;
  files.AutoSaveParam.bolStartRecordAfterPowerUp = startRecordAfterPowerUp;
  files.gbolTestRaw = testRaw;
}

bool FilesModule::StartRecordAfterPowerUp() const { return FilesMod().AutoSaveParam.bolStartRecordAfterPowerUp; }

// Two separate headers exist, RawHeader and gudtRawHeaderRead, and each needs its own table.
void FilesModule::EnsureSequenceTables() {
  DeclaretionsMod::EnsureSequenceTable(FilesMod().RawHeader);
  DeclaretionsMod::EnsureSequenceTable(FilesMod().gudtRawHeaderRead);
}

int32_t FilesModule::AviRoi() const { return AviGlobals().gAviRoiId; }

void FilesModule::InitRoiImage() {
  // The dialog may have no model yet; the request is then dropped and not kept for later.
  if (AviDialog* dialog = m_aviDialog->Model()) dialog->InitRoiImage();
}

namespace {
// The only dialog number with a frame list here. For other numbers the methods below do nothing,
// or answer false or 0, so callers need not check first.
constexpr int16_t kAviDialog = 1;
}  // namespace

bool FilesModule::FrameListLoaded(int16_t dialog) const {
  return dialog == kAviDialog && m_aviDialog->IsLoaded();
}

void FilesModule::AddFrameListEntry(int16_t dialog, const std::string& entry) {
  if (dialog == kAviDialog) m_aviDialog->AddFrameListEntry(entry);
}

void FilesModule::RemoveFrameListEntry(int16_t dialog, int32_t index) {
  if (dialog == kAviDialog) m_aviDialog->RemoveFrameListEntry(index);
}

int32_t FilesModule::FrameListCount(int16_t dialog) const {
  return dialog == kAviDialog ? m_aviDialog->FrameListCount() : 0;
}

void FilesModule::SetFrameListHeight(int16_t dialog, int32_t twips) {
  if (dialog == kAviDialog) m_aviDialog->SetFrameListHeight(twips);
}

void FilesModule::OpenSdCardReader() { modSDCard::OpenSdCardReader(); }

int32_t FilesModule::ReadSdCardFrame(int32_t frame, bool show, bool setSlider) {
  return modSDCard::ReadSdCardFrame(frame, show, setSlider);
}

void FilesModule::CloseSdCardReader() { modSDCard::CloseSdCardReader(); }

void FilesModule::SetSdWritingTexts(int16_t title, int16_t message, int16_t abortQuestion, int16_t status1,
                                    int16_t status2) {
  // The parameters and fields are named differently: status1 goes to gSdTextDoneClose and status2
  // to gSdTextDoneShort. All five are replaced together, so a caller must pass the full set each
  // time.
  FilesState& st = FilesMod();
  st.gSdTextCaption = title;
  st.gSdTextStatus = message;
  st.gSdTextAbortQuestion = abortQuestion;
  st.gSdTextDoneClose = status1;
  st.gSdTextDoneShort = status2;
}

void FilesModule::ShowSdWritingInfoModal() {
  // Without a QApplication no widget can be created, so the call returns at once and the caller
  // goes on without any window.
  if (QApplication::instance() == nullptr) return;
  m_sdWriting->ShowModal();
}
