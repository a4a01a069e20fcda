/*
 * Saves or loads a series of numbered bitmap files for the file dialog. DoFileActions reads the
 * dialog's boxes into a Call record, steps through a number range or the play list with NextFrame,
 * and hands the frames to SaveFrame or LoadFrame until one of them ends the loop. A save reads
 * each frame from the current source, checks disk space and existing files and writes through the
 * picture control; a load ends at the first readable file and makes the rest of the range the play
 * range. EndOfCommand then reports the outcome and releases or resets what the loop left open.
 */
#include "filedialog/BitmapSeries.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesState.h"
#include "display/DisplayHelpers.h"
#include "exit/ExitPath.h"
#include "filedialog/FileDialog.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBox.h"
#include "frames/FrameRanges.h"
#include "log/LogEntry.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/TriggerDialog.h"
#include "rec/RecordFile.h"
#include "save/AutoSave.h"
#include "save/DiskSpace.h"
#include "save/FrameSources.h"
#include "save/PathHelpers.h"
#include "texts/SaveTexts.h"
#include "vb/VbError.h"
#include "vb/VbFormat.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

constexpr int32_t kYes = 6, kNo = 7, kCancel = 2;
constexpr int16_t kKeyDirectoryBmp = 8, kKeyDriveBmp = 9, kKeyFilenameBmp = 10;

using Outcome = qv::ui::SaveOutcome;

// Text that does not convert counts as 0, so an empty range box means frame 0.
int32_t ToLong(const std::string& text) {
  try {
    return vb::CLng(vb::Val(text));
  } catch (const vb::VbError&) {
    return 0;
  }
}

// "When the file can be opened for reading".
bool Readable(const std::string& file) { return !file.empty() && ::access(file.c_str(), R_OK) == 0; }

// Looks at the entry itself without following links, so a dangling link or a file without read
// permission counts as existing too.
bool Exists(const std::string& file) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(file, error));
}

// The second button, No, is the default in both button sets used here, so a stray Enter neither
// overwrites a file nor continues.
int32_t Ask(const std::string& prompt, int32_t buttons) {
  return KGRAB::ShowMsgBox(prompt, buttons | KGRAB::vbQuestion | KGRAB::vbDefaultButton2, App().gstrMsgTitle);
}

}  // namespace

// The locals of one call.
struct BitmapSeries::Call {
  bool save = false;
  bool range = true;
  int32_t first = 0;
  // ReadFrame lowers this when a .rec file ends earlier; it stays 0 for a play list.
  int32_t last = 0;
  int32_t frame = 0;
  // Lets NextFrame tell its first call, which gives `first`, from the later ones.
  bool started = false;
  int32_t source = 0;
  std::string folder;  // a local folder
  std::string drive;
  std::string stem;
  std::string extension;
  std::string file;
  // While this is 0 the series settings are stored and the picture size is worked out again for
  // the next frame.
  int32_t written = 0;
  int32_t overwrite = 0;  // 0 not asked, kYes overwrite all
  double pictureKB = 0;
  // 2 after a load was given up; cmdOK_Click then leaves the cut range alone.
  int16_t result = 0;
  bool stopped = false;  // Cancel, No, 310, a series loaded: no end steps
  // A save: the files asked for, why it ended short, and whether a box has
  // said so already.
  Outcome outcome;
  // Keeps ShowOutcome from opening a second box for the same failure.
  bool failureShown = false;
  // Reasons for fewer files that do not end the save: the source holds
  // fewer frames than the range, the operator kept existing files.
  bool sourceEnded = false;
  bool kept = false;
};

// For example folder "/data/pics", stem "run", frame 12, format "00000" and ".bmp" give
// "/data/pics/run00012.bmp". The slash is added just when the folder lacks one.
std::string BitmapSeries::FileName(const std::string& folder, const std::string& stem, int32_t frame,
                                   const std::string& format, const std::string& extension) {
  std::string local = qv::platform::LocalPath(folder).string();
  if (local.empty() || local.back() != '/') local += '/';
  return local + stem + vb::Format(frame, format) + extension;
}

int16_t BitmapSeries::DoFileActions(int32_t iCommand, int16_t LetFreeDiskSpace, int32_t lngFrame,
                                    std::string& strFilename) {
  (void)LetFreeDiskSpace;
  FilesState& st = FilesMod();
  FileDialogControls& c = m_dialog.c;
  Call call;
  // 1. Every call.
  call.folder = st.gstrLastFilePath;
  call.drive = DeclaretionsMod::GetDrivePart(st.gstrLastFilePath, "C:");
  st.gstrFileNameStem = c.txtSearchSpec;
  call.stem = c.txtSearchSpec;
  if (iCommand == 2) {
    // Uses the names stored by the last load, not the dialog's boxes, which may have been edited
    // since.
    strFilename = FileName(mstrBmpFolder, mstrBmpStem, lngFrame, m_dialog.FrameNumberFormat(), mstrBmpExtension);
    return 0;
  }
  if (iCommand != 1) return 0;
  call.save = m_dialog.bSaveFlag();
  call.extension = c.txtFileExtension;
  call.source = Cam().CamVers.gFrameSource;
  FrameReadout::BitmapPlayRange& range = Frames().BitmapRange();
  // 2. Frame selection.
  call.range = c.optFromToValue;
  if (call.range) {
    call.first = ToLong(c.txtFrom);
    call.last = ToLong(c.txtTo);
    // The boxes may stand either way round: 30 and 10 become 10 to 30, 21 files. The count is made
    // in 64 bits so that a very wide range cannot overflow.
    if (call.first > call.last) std::swap(call.first, call.last);
    call.outcome.SetAsked(static_cast<int64_t>(call.last) - call.first + 1);
  } else {
    // The call with 0 readies the cursor, and NextFrame then steps it with 1. The number of files
    // asked for has to be taken in between, before frames are used up.
    KGRAB::NextPlayListFrame(mudtFrameListState, 0, KGRAB::PLAY_FORWARD, range.first, range.last);
    call.outcome.SetAsked(KGRAB::PlayListFramesAhead(mudtFrameListState));
  }
  // 3.
  if (call.save) {
    m_dialog.SetCompFileCaption("");
    st.gbolFileSaving = true;
  }
  // 4. The frame loop.
  while (NextFrame(call)) {
    call.file = FileName(call.folder, call.stem, call.frame, m_dialog.FrameNumberFormat(), call.extension);
    // `written` stays 0 throughout a load and until a save has its first file, so this can run for
    // several frames.
    if (call.written == 0) StoreSeriesSettings(call);
    if (call.save) {
      const int step = SaveFrame(call);
      if (step == 2) break;
      // The operator kept the existing file; SaveFrame has already released the raw data.
      if (step == 1) continue;
      // 8.
      DeclaretionsMod::YieldToMessageLoop();
      // The message loop just run is where a click on Cancel or an unload of the dialog can set
      // this flag. The file just written stays and is counted.
      if (st.gbolFileAbort) {
        if (call.source != FRAME_SOURCE_CAMERA) Main().GetFromRawData_Free();
        call.outcome.EndedBy(Outcome::SHORT_STOPPED);
        break;
      }
      // The file just written, shown while the series goes on.
      m_dialog.showBmpFileName(call.file);
      // showBmpFileName sets the text without telling the view; passing it through here raises
      // progressChanged.
      m_dialog.SetCompFileCaption(m_dialog.c.lblCompFile);
      if (call.source != FRAME_SOURCE_CAMERA) Main().GetFromRawData_Free();
    } else if (LoadFrame(call, strFilename)) {
      break;
    }
  }
  // Every way out of the loop comes through here, whether the series is finished, stopped, failed
  // or loaded.
  EndOfCommand(call);
  st.gbolFileSaving = false;
  return call.result;
}

bool BitmapSeries::NextFrame(Call& call) {
  if (call.range) {
    call.frame = call.started ? call.frame + 1 : call.first;
    call.started = true;
    // Compared with `last` afresh each time, because ReadFrame may have lowered it since the
    // previous frame.
    return call.frame <= call.last;
  }
  FrameReadout::BitmapPlayRange& range = Frames().BitmapRange();
  call.frame = KGRAB::NextPlayListFrame(mudtFrameListState, 1, KGRAB::PLAY_FORWARD, range.first, range.last);
  // Frame 0 is the play list's end mark.
  return call.frame != 0;
}

void BitmapSeries::StoreSeriesSettings(Call& call) {
  AutoSaveParams& p = FilesMod().AutoSaveParam;
  p.strDriveBmp = call.drive;
  modAutoSave::SaveAutoSaveParams(kKeyDriveBmp);
  p.strDirectoryBmp = DeclaretionsMod::GetDirectoryPart(call.folder);
  modAutoSave::SaveAutoSaveParams(kKeyDirectoryBmp);
  p.strFilenameBmp = call.stem;
  modAutoSave::SaveAutoSaveParams(kKeyFilenameBmp);
}

// Gives 0 for success. The sign of other results matters to SaveFrame, which takes a positive one
// as the end of the source and a negative one as a failure.
int32_t BitmapSeries::ReadFrame(Call& call) {
  FilesState& st = FilesMod();
  AutoSaveParams& p = st.AutoSaveParam;
  try {
    if (call.source == FRAME_SOURCE_RAW_FILE) {
      // The read call below is given no frame number, so the frame is put into the shared state
      // before it.
      Main().SetFrameSliderValue(call.frame);
      Main().SetFrameNumberCaption(std::to_string(call.frame));
      p.lngRawRecordNumber = call.frame;
      int32_t rc = 0;
      const intptr_t buffer = Main().GetRawDatafromOpenedFile(rc, st.gstrLastRecFile);
      // The file holds no more frames than the slider reaches.
      const int32_t maximum = Main().FrameSliderMax();
      // With a range up to 500 and a slider maximum of 300, `last` becomes 300 and the loop ends
      // after that frame. sourceEnded lets the final text give the reason.
      if (maximum < call.last) {
        call.last = maximum;
        call.sourceEnded = true;
      }
      if (rc != 0) {
        // The file's name as a path of this system (the composed one mixes
        // separators).
        const std::string file =
            qv::platform::LocalPath(p.strDrive + p.strDirectory + "\\" + p.strRawFilename).string();
        const std::string text = "Error " + std::to_string(rc) + " reading frame " + std::to_string(call.frame) +
                                 " in rec-file >" + file + "<";
        KGRAB::WriteLogEntry(text, 0xC00);
        KGRAB::ShowMsgBox(text, KGRAB::vbCritical, "");
        call.failureShown = true;
        Main().GetFromRawData_Free();
        return rc;
      }
      Main().ShowFrameFromRawData(buffer, true);
      return 0;
    }
    if (call.source == FRAME_SOURCE_SD_CARD) return Files().ReadSdCardFrame(call.frame, true, true);
    return Frames().ReadFrameRetry(call.frame);
  } catch (const vb::VbError& error) {
    // Made negative so that an exception is not mistaken for a source that has ended: error 6
    // gives -6, and number 0 gives -1 because 0 would mean success.
    return error.Number() != 0 ? -std::abs(error.Number()) : -1;
  }
}

// The order matters: the frame must be read before its size is known, the size before disk space
// can be judged, and an existing file must be noticed before the write, both to ask about it and
// to know later whether a leftover may be deleted.
int BitmapSeries::SaveFrame(Call& call) {
  IPictureView& picture = Picture();
  // 2.
  if (const int32_t read = ReadFrame(call); read != 0) {
    // A camera that ends its read-out gives a positive result.
    call.outcome.EndedBy(read > 0                                 ? Outcome::SHORT_SOURCE_END
                         : call.source == FRAME_SOURCE_CAMERA ? Outcome::SHORT_NO_ANSWER
                                                                : Outcome::SHORT_UNREADABLE);
    return 2;
  }
  // 3. The picture's size, until the first file is written.
  const auto roomForTwo = [&] {
    // Room for two pictures is demanded, so the disk is not filled to the brim by the one about to
    // be written.
    const double free = DeclaretionsMod::FreeKilobytes(call.folder);
    if (free >= 2 * call.pictureKB) return true;
    KGRAB::ShowMsgBox(LangText(310), KGRAB::vbExclamation, App().gstrMsgTitle);
    call.stopped = true;
    call.outcome.EndedBy(Outcome::SHORT_DISK_FULL);
    call.failureShown = true;
    return false;
  };
  if (call.written == 0) {
    try {
      // The cast makes the product a floating-point one, which cannot overflow an integer. 1280 x
      // 1024 at 8 bits is 1,310,720 bytes or 1280 KB, so 2560 KB must be free; at 24 bits it is
      // 3840 KB and 7680.
      const double bytes = static_cast<double>(picture.ImageFullHeight()) * picture.ImageWidth() *
                           (picture.ImageBits() == 24 ? 3 : 1);
      call.pictureKB = vb::CLng(bytes / 1024);
    } catch (const vb::VbError&) {
      call.pictureKB = 0;
    }
    // Checked here so that a full disk is reported before the operator is asked about overwriting;
    // the check below covers the later files as well.
    if (!roomForTwo()) return 2;
  }
  // 4. An existing file.
  const bool existed = Readable(call.file);
  if (existed && call.overwrite != kYes) {
    const int32_t answer = Ask(call.file + LangText(63) + LangText(65), KGRAB::vbYesNoCancel);
    if (answer == kCancel) {
      call.stopped = true;
      call.outcome.EndedBy(Outcome::SHORT_STOPPED);
      return 2;
    }
    // No leaves this file alone, and because `overwrite` stays unset the next existing file is
    // asked about again.
    if (answer != kYes) {
      if (call.source != FRAME_SOURCE_CAMERA) Main().GetFromRawData_Free();
      call.kept = true;
      return 1;
    }
    // One Yes holds for the rest of the series.
    call.overwrite = kYes;
  }
  // 5.
  if (!roomForTwo()) return 2;
  // 6. A picture counts as written only when the control says so; what a
  // failed save left behind goes.
  bool saved = false;
  try {
    saved = picture.BMPsave(call.file);
    if (saved && !FilesMod().gbolNoFrameDisplay) picture.CopyToClipboard();
  } catch (const vb::VbError&) {
    saved = false;
  }
  // A file that was there before the save is left in place, even if the save failed.
  if (!saved && !existed && Exists(call.file)) {
    std::error_code error;
    std::filesystem::remove(call.file, error);
  }
  // 7.
  if (saved && Readable(call.file)) {
    ++call.written;
    return 0;
  }
  call.outcome.EndedBy(Outcome::SHORT_NOT_WRITTEN);
  call.failureShown = true;
  // Yes goes on with the next frame; from then on existing files are overwritten without a
  // question.
  if (Ask(call.file + LangText(66) + LangText(67), KGRAB::vbYesNo) != kYes) {
    call.stopped = true;
    return 2;
  }
  call.overwrite = kYes;
  return 0;
}

void BitmapSeries::ShowOutcome(Call& call) {
  // "File saved." only for a series that holds every file asked for; else
  // how many and why, also in a box unless the operator stopped or kept
  // files, or a box has named the failure.
  call.outcome.SetWritten(call.written);
  // These two reasons do not end the loop by themselves, so they are handed over at the end.
  if (call.sourceEnded) call.outcome.EndedBy(Outcome::SHORT_SOURCE_END);
  if (call.kept) call.outcome.EndedBy(Outcome::SHORT_KEPT);
  const std::string text = KGRAB::SaveOutcomeText(call.outcome, KGRAB::SaveUnit::FILES);
  m_dialog.SetCompFileCaption(text);
  const Outcome::Shortfall why = call.outcome.Why();
  if (!call.outcome.Complete() && !call.failureShown && why != Outcome::SHORT_STOPPED && why != Outcome::SHORT_KEPT) {
    KGRAB::ShowMsgBox(text, KGRAB::vbExclamation, App().gstrMsgTitle);
  }
}

// Looks for the first readable file of the series. A missing one raises a question: Yes tries the
// next frame, No gives the load up.
bool BitmapSeries::LoadFrame(Call& call, std::string& strFilename) {
  FrameReadout::BitmapPlayRange& range = Frames().BitmapRange();
  // 1.
  int32_t marker = call.frame;
  KGRAB::SetFrameMarker(4, marker);
  // Counts the frames tried, missing ones included. The real number replaces it once a file is
  // found or the series runs out.
  ++range.count;
  // 3. A missing file.
  if (!Readable(call.file)) {
    if (Ask(call.file + LangText(64) + LangText(67), KGRAB::vbYesNo) == kYes) return false;
    call.result = 2;
    call.stopped = true;
    return true;
  }
  // 2.
  strFilename = call.file;
  // Stored before the frame is read, so that command 2 names files of the new series from here on.
  mstrBmpStem = call.stem;
  mstrBmpExtension = call.extension;
  mstrBmpFolder = call.folder;
  try {
    Frames().ReadAndShowFrame(call.frame, FC_SOURCE_BITMAP);
    Frames().ReadFrameRetry(call.frame);
  } catch (const vb::VbError&) {
  }
  // The range starts at the first file found, not at the number typed: for 10 to 30 with 10 and 11
  // missing it becomes 12 to 30, and count 19. Reading the marks back with -1 takes the values as
  // they were really set.
  if (call.range) {
    // The range's end is the larger box (the boxes may stand either way).
    KGRAB::CutRangeFrom(call.frame);
    KGRAB::CutRangeTo(call.last);
    range.last = KGRAB::CutRangeTo(-1);
    range.first = KGRAB::CutRangeFrom(-1);
    range.actual = range.first;
  }
  SetLoadedFormText("frmPlay", "txtSingle", std::nullopt, std::to_string(range.actual));
  range.count = range.last - range.first + 1;
  Trigger().StoreFrameRange(0, std::min(range.first, range.last));
  Trigger().StoreFrameRange(1, std::max(range.first, range.last));
  // The loop was left on purpose, so EndOfCommand must skip the steps meant for a series without a
  // readable file.
  call.stopped = true;
  return true;
}

void BitmapSeries::EndOfCommand(Call& call) {
  if (call.save) ShowOutcome(call);
  if (call.stopped) {
    // A stop leaves the loop before its own release of the raw data.
    if (call.source == FRAME_SOURCE_RAW_FILE) Main().GetFromRawData_Free();
    return;
  }
  // Reached when a load ran out of frames without finding a file: the play position returns to the
  // start of the range and the current frame is shown again.
  if (!call.save) {
    FrameReadout::BitmapPlayRange& range = Frames().BitmapRange();
    range.actual = range.first;
    SetLoadedFormText("frmPlay", "txtSingle", std::nullopt, std::to_string(range.actual));
    if (range.count > 0) range.count = range.last - range.first + 1;
    try {
      Frames().ReadAndShowFrame(Frames().ActualFrame(), FC_SHOW_FRAME);
    } catch (const vb::VbError&) {
    }
  }
  // The main window may have been closed while the save let messages through; the application's
  // exit is then carried out here, after the loop has let go.
  if (!Main().MainLoaded()) KGRAB::ExitApplication();
}
