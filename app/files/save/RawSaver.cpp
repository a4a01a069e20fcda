/*
 * Saves frames of a recording into a .rec file, either for the save dialog in one call (iCommand
 * not 0) or for an auto-save in one call per sequence (iCommand 0). DoRawDataAutoSaveFile picks
 * the frames, opens the file at the first one and writes them singly or in blocks through
 * WriteBlock. Once a target and frame size are settled, its ways out lead through Finish, which
 * waits for the write ring, fills the sequence headers, closes the file and reports the outcome.
 * Between the calls of one auto-save the open file lives in mobjRecFile and its frame count in
 * mlngFramesStored, so sequences must come in order, starting at 0.
 */
#include "save/RawSaver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesState.h"
#include "channel/WaitService.h"
#include "exit/ExitPath.h"
#include "flat/FlatApis.h"
#include "forms/MessageBox.h"
#include "frames/FrameRanges.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "memory/MemoryRequest.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "params/CamParTable.h"
#include "rec/HeaderText.h"
#include "rec/HeaderWriter.h"
#include "rec/RawHeader.h"
#include "rec/RecStreamClass.h"
#include "rec/RecordFile.h"
#include "save/AutoSave.h"
#include "save/DiskSpace.h"
#include "save/FileInfo.h"
#include "save/FileLog.h"
#include "save/PathHelpers.h"
#include "save/SequenceHeader.h"
#include "texts/SaveTexts.h"
#include "vb/VbDate.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

// The two values of gLastAction under which the frame loop keeps running; another value stops the
// save.
constexpr int16_t kAutoSaveRunning = 7;
constexpr int16_t kDialogSaving = 8;
// Result of a save whose frame could not be read; Finish then leaves the file name caption alone.
constexpr int32_t kFrameReadFailed = -1200;
constexpr int16_t kImageInfoSequence = 4;
// DrainRing adds one dot to the info label per 300 ms of waiting, and gives up when the ring has
// not moved for more than 5000 ms.
constexpr int32_t kDotMs = 300;
constexpr int32_t kStallMs = 5000;
constexpr int16_t kStatusPanel = 3;
constexpr int32_t kOpenFailureIgnored = 340;
constexpr int32_t kDiskFull = -11;  // RecStream: the disk is full

using Outcome = qv::ui::SaveOutcome;

std::string Number(int64_t v) { return std::to_string(v); }

// "yymmdd_hhmmss" of now.
std::string Stamp() {
  const vb::DateParts d = vb::SplitDate(vb::Now());
  // Six fields of two digits, the underscore and the end mark need 14 characters.
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d_%02d%02d%02d", d.year % 100, d.month, d.day, d.hour, d.minute,
                d.second);
  return text;
}

// folder + "\" + name, with one separator where the folder ends in one; a
// Linux folder takes "/".
std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
  // Only a folder with "/" and no "\" counts as Linux; "C:" has neither and takes "\".
  const bool linux = folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos;
  return folder + (linux ? "/" : "\\") + name;
}

// The number a dialog text begins with. Text without a number gives 0, and so does one too large
// for 32 bits, because CLng's error is caught.
int32_t ToLong(const std::string& text) {
  try {
    return vb::CLng(vb::Val(text));
  } catch (const vb::VbError&) {
    return 0;
  }
}

// The frames an auto-save takes of a sequence (step 5): b before the trigger
// frame, a from it on, within the sequence; not yet put in order.
void AutoSaveRange(const TriggerDialog::RecordedSequenceInfo& seq, int32_t b, int32_t a, int32_t& first,
                   int32_t& last) {
  // Worked example: a sequence with first frame 101, 100 frames, 50 before the trigger and trigger
  // frame 151 ends at 200. With b = 20 and a = 30 the range is 131 to 180, 50 frames. The sums are
  // made in 64 bits and clamped, so that large settings cannot overflow.
  const int64_t end = static_cast<int64_t>(seq.lngFirstFrame) + seq.lngFrames - 1;
  // Asking for more frames than lie before the trigger takes the sequence from its first frame.
  if (b <= seq.lngFramesBeforeTrigger) {
    first = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(seq.lngTriggerFrame) - b, INT32_MIN,
                                                     INT32_MAX));
    if (first < 1) first = seq.lngFirstFrame;
  } else {
    first = seq.lngFirstFrame;
  }
  last = static_cast<int32_t>(std::clamp<int64_t>(
      std::min(static_cast<int64_t>(seq.lngTriggerFrame) + a - 1, end), INT32_MIN, INT32_MAX));
}

// The frames an auto-save of the whole recording asks for: every sequence's
// range.
int64_t AutoSaveAsked(int32_t b, int32_t a) {
  int64_t asked = 0;
  for (int32_t i = 0, n = Trigger().GetSequenceCount(); i < n; ++i) {
    int32_t first = 0, last = 0;
    AutoSaveRange(Trigger().RecordedSequence(i), b, a, first, last);
    // The range can come out reversed, when a is 0 for instance. The save swaps such a range, so
    // the count takes the distance either way.
    asked += std::abs(static_cast<int64_t>(last) - first) + 1;
  }
  return asked;
}

}  // namespace

// The locals of one call of DoRawDataAutoSaveFile.
struct RawSaver::Run {
  int32_t iCommand = 0;
  // Free space in MB that an auto-save must leave on the target drive.
  int16_t letFreeMB = 0;
  bool autoSave = false;
  bool lastSequence = false;
  int32_t result = 0;
  // Number of the last error caught while opening or writing.
  int32_t keptError = 0;
  // Line length times number of lines, one byte per pixel. It is at least 1 once the preparation
  // is passed, so the divisions by it need no check.
  int64_t frameBytes = 0;
  // Frames that fit into one gathered block; stays 0 when blocks are off.
  int16_t blockFrames = 0;
  std::string folder;
  std::string stem;
  std::string file;
  std::string stamp;
  int32_t first = 0;
  int32_t last = 0;
  // Position of the trigger frame in the file, counted from 1 over all sequences saved so far.
  int32_t triggerInFile = 0;
  double refTime = 0;
  // The value of mlngFramesStored when the call began; the difference at the end is what this call
  // added.
  int32_t framesBefore = 0;
  int32_t lastSequenceRead = 0;
  // Frames copied into gabytMbBlock but not yet handed to the stream. They are already in
  // mlngFramesStored.
  int32_t gathered = 0;
  // Set by the first write or close that fails. From then on the ring is not waited for, and the
  // file is cut to whole frames after closing.
  bool writeFailed = false;
  int32_t writeCode = 0;
  int64_t t0 = 0;
  int64_t lastReadMs = 0;
  // Tells Finish to fill sequence headers and report the frames stored. It is taken back when the
  // overwrite is refused or the open fails.
  bool reachedLoop = false;
  // What the save says at its end: the frames asked for (set once they are
  // known) and why it ended short.
  Outcome outcome;
  // True once the number of frames asked for is known; without it Finish has nothing to compare
  // with and shows no outcome text.
  bool counted = false;
  bool failureShown = false;  // a box has said that the file failed
  int32_t* framesStoredNow = nullptr;  // the caller's lngActRingFrameStored
};

RawSaver::RawSaver() = default;
RawSaver::~RawSaver() = default;

// Milliseconds for measuring spans; only differences mean anything. m_nowMs replaces the clock
// when set, and the steady clock does not jump when the system time is changed.
int64_t RawSaver::NowMs() const {
  if (m_nowMs) return m_nowMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// True when the dialog's chosen file type contains ".rec" in either case; false without a dialog.
bool RawSaver::SaveFromCameratoRaw() const {
  if (m_view == nullptr) return false;
  std::string text = m_view->FileExtensionText();
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.find(".rec") != std::string::npos;
}

// Switches the source's gamma off while the frames are read and puts the former setting back
// afterwards. The source number is kept in a local, so both changes reach the same source even if
// the current one changes during the save.
int32_t RawSaver::DoRawDataAutoSaveFileActions(int32_t iCommand, int16_t LetFreeDiskSpace,
                                               const std::string& strFilename, int32_t lngStartFrameOffset,
                                               int32_t& lngActRingFrameStored) {
  const int32_t source = Cam().CamVers.gFrameSource;
  const bool gamma = Frames().GammaEnabled(source);
  Frames().SetGammaEnabled(source, false);
  const int32_t result =
      DoRawDataAutoSaveFile(iCommand, LetFreeDiskSpace, strFilename, lngStartFrameOffset, lngActRingFrameStored);
  Frames().SetGammaEnabled(source, gamma);
  return result;
}

// Hands one frame or a gathered block to the stream and returns its code, negative on failure. A
// thrown error becomes its negated number, so callers test one sign only. A failure is also noted
// in run, where Finish finds it.
int32_t RawSaver::WriteBlock(Run& run, const void* source, int32_t frames, int32_t frame) {
  FilesState& st = FilesMod();
  const int64_t bytes = frames * run.frameBytes;
  int32_t r = 0;
  try {
    r = mobjRecFile->RecStreamWrite(source, static_cast<int32_t>(bytes));
  } catch (const vb::VbError& e) {
    run.keptError = e.Number();
    r = -e.Number();
  }
  if ((App().gLogFlags & LOG_GRAB) != 0) {
    KGRAB::WriteLogEntry("RecStreamWrite: block with size " + Number(bytes) + " written, lngRc = " + Number(r),
                         LOG_GRAB);
  }
  // Logged when more than ten ring slots are taken: with 50 slots, 39 free is logged and 40 is
  // not.
  if (r < st.gRecRingFrames - 10) {
    DeclaretionsMod::WriteFileLog(Number(App().gAutoSaveSequence) + "=iRing, " + Number(frame) + "=iAct, " + Number(r) +
                                  " frames free  RecStreamWrite ...i_inBuffer:" + Number(run.gathered));
  }
  // Emptied on failure too, so that the block is not sent a second time after the loop.
  run.gathered = 0;
  if (r < 0) {
    // The box that names the failure comes when the file is closed, with
    // the frames it holds.
    run.writeFailed = true;
    run.writeCode = r;
    run.outcome.EndedBy(r == kDiskFull ? Outcome::SHORT_DISK_FULL : Outcome::SHORT_NOT_WRITTEN);
    run.result = -1;
  }
  return r;
}

// Waits for the ring to be written out before the file is closed, showing dots and progress
// meanwhile. It ends when fewer than two buffers are pending, when the disk cannot take one more
// frame, or when the ring stands still too long.
void RawSaver::DrainRing(Run& run) {
  FilesState& st = FilesMod();
  auto pending = [&]() -> int32_t {
    uint32_t free = 0;
    try {
      // The status counts free bytes. With 50 buffers of 1000 bytes and 47000 free, 50 - 47 gives
      // 3 pending. An error counts as nothing pending, which ends the wait.
      free = mobjRecFile->RingBufferStatus(1);
    } catch (const vb::VbError&) {
      return 0;
    }
    return vb::CLng(st.gRecBufferCount - static_cast<double>(free) / st.gRecBufferSize);
  };
  int32_t p = pending();
  const std::string caption = Main().InfoLabelCaption();
  const bool progress = st.gbolfrmFileLoaded && m_view != nullptr && m_view->ProgressVisible();
  // At least 1, so that the progress range is not empty when nothing was pending at the start.
  int32_t progressMax = std::max(p, 1);
  if (progress) {
    m_view->SetProgressRange(0, progressMax);
    m_view->SetProgressValue(0);
  }
  const int64_t start = NowMs();
  int64_t changed = start;
  for (int32_t previous = p;;) {
    p = pending();
    DeclaretionsMod::YieldToMessageLoop();
    const int64_t now = NowMs();
    Main().SetInfoLabelCaption(caption + std::string(static_cast<size_t>((now - start) / kDotMs), '.'));
    if (progress) m_view->SetProgressValue(std::clamp(progressMax - p, 0, progressMax));
    // Starts above the limit, so that an empty ring does not ask the disk.
    double fit = 2;
    if (p != 0) {
      // Pending buffers are turned into frames first: 6 buffers of 1000 bytes with frames of 2000
      // bytes are 3 frames.
      fit = DeclaretionsMod::FramesFitOnDisk(
          vb::CLng(static_cast<double>(p) * st.gRecBufferSize / static_cast<double>(run.frameBytes)),
          run.iCommand != 0);
    }
    // Each change restarts the stall time, so a slow disk may take as long as it needs while the
    // ring still moves.
    if (p != previous) {
      previous = p;
      changed = now;
    }
    if (p < 2 || fit < 1.0 || now - changed > kStallMs) break;
  }
  Main().SetInfoLabelCaption(caption);
}

// Brings a file whose writing failed back to a consistent state: its length, the sequence entries,
// the counters and the header all end up naming the same number of whole frames. It works on the
// file by its path, so the stream must be closed before. If the length cannot be read, nothing is
// changed.
void RawSaver::CutAfterLastWholeFrame(Run& run) {
  FilesState& st = FilesMod();
  const std::filesystem::path path = qv::platform::LocalPath(run.file);
  std::error_code ec;
  const auto length = std::filesystem::file_size(path, ec);
  if (ec) return;
  const int64_t body = std::max<int64_t>(static_cast<int64_t>(length) - DeclaretionsMod::HEAD_AREA_SIZE, 0);
  // Example: frames of 1000 bytes, 3500 bytes after the header area and 5 frames counted give 3
  // whole frames. The count is the upper limit, so surplus bytes never add frames.
  const int32_t whole = static_cast<int32_t>(std::min<int64_t>(body / run.frameBytes, mlngFramesStored));
  if (whole >= 1) {
    FlatApis::RecStream_SetEOF_AtRecord(path.c_str(), whole, static_cast<uint32_t>(run.frameBytes));
  } else {
    // Without one whole frame only the header area remains.
    std::filesystem::resize_file(path, DeclaretionsMod::HEAD_AREA_SIZE, ec);
  }
  // The header counts the frames the file holds: those that did not reach
  // it come off the last sequences first.
  RawHeader& h = st.RawHeader;
  // Continuing the example, 2 frames are missing: sequences of 3 and 2 frames become 3 and 0.
  int32_t surplus = mlngFramesStored - whole;
  for (int32_t i = static_cast<int32_t>(h.Sequences.size()) - 1; i >= 0 && surplus > 0; --i) {
    RawSequenceInfo& s = h.Sequences[static_cast<size_t>(i)];
    const int32_t off = std::min(surplus, std::max(s.NumberofFrames, 0));
    s.NumberofFrames -= off;
    surplus -= off;
  }
  // The caller's count loses the same frames; this needs the old mlngFramesStored, so it comes
  // before the assignment below.
  if (run.framesStoredNow != nullptr) *run.framesStoredNow -= mlngFramesStored - whole;
  mlngFramesStored = whole;
  mobjRecFile->lFramesRecorded(whole);
  DeclaretionsMod::WriteHeader_struct(mobjRecFile->State(), run.file);
}

// Closes the stream and notes a failure in run. The frame count is handed over first, while the
// stream is still open.
void RawSaver::CloseFile(Run& run) {
  mobjRecFile->lFramesRecorded(mlngFramesStored);
  const std::string file = vb::Trim(mobjRecFile->GetrecstreamFileName());
  int32_t rc = 0;
  try {
    rc = mobjRecFile->RecStreamClose();
  } catch (const vb::VbError& e) {
    rc = -e.Number();
  }
  KGRAB::WriteLogEntry("RecStreamClose: closing >" + file + "< with " + Number(mlngFramesStored) +
                           " blocks recorded, lngRc = " + Number(rc),
                       LOG_GRAB);
  // A close that fails counts like a failed write, but an earlier write error keeps its own code,
  // as that is the one shown to the operator.
  if (rc < 0 && !run.writeFailed) {
    run.writeFailed = true;
    run.writeCode = rc;
    run.outcome.EndedBy(rc == kDiskFull ? Outcome::SHORT_DISK_FULL : Outcome::SHORT_NOT_WRITTEN);
    run.result = -1;
  }
  if (run.writeFailed) CutAfterLastWholeFrame(run);
}

// Common end of a save, also for calls that stop before the frame loop. The order matters: drain
// the ring, fill the sequence entries, close the file, then check its size and report. It may
// change run.result, so the caller returns that value only afterwards.
void RawSaver::Finish(Run& run) {
  FilesState& st = FilesMod();
  AppState& app = App();
  // The dialog's save and an auto-save's last sequence close the file; so
  // does an auto-save call that fails, so that no file stays open without
  // its header.
  const bool fileOpen = mobjRecFile != nullptr && mlngFramesStored > 0;
  const bool closing = fileOpen && (run.iCommand != 0 || run.lastSequence || (run.autoSave && run.result < 0));
  if (run.reachedLoop || closing) {
    Main().SetStatusPanelText(kStatusPanel, "");
    if (closing && !run.writeFailed) DrainRing(run);
    // Needed by the header and log below: 40 frames before the call and 100 now make 60.
    // CutAfterLastWholeFrame may still lower it.
    if (run.reachedLoop) *run.framesStoredNow = mlngFramesStored - run.framesBefore;
  }
  if (run.reachedLoop && mobjRecFile != nullptr) {
    // The entries are filled before closing because CutAfterLastWholeFrame takes missing frames
    // off them.
    if (run.iCommand != 0) {
      RawHeader& h = st.RawHeader;
      DeclaretionsMod::EnsureSequenceTable(h);
      // Stops at the sequence of the last frame read; later entries stay empty as the opening left
      // them.
      for (int32_t i = 0; i < h.NumberOfSequences && i <= run.lastSequenceRead; ++i) {
        // The blank remains when the camera's text cannot be read, and the entry is still filled.
        std::string text = " ";
        int32_t slot = 0, unused = 0;
        try {
          CamControl::DoMemoryRequest(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_READ_INFO_TEXT, slot, unused,
                                      text);
        } catch (const vb::VbError&) {
        }
        if (st.gaSeqHeaderWork.size() <= static_cast<size_t>(i)) st.gaSeqHeaderWork.resize(i + 1);
        // The entry already carries the frame count collected in the loop; only the other fields
        // are added before it is copied to the header.
        RawSequenceInfo& e = st.gaSeqHeaderWork[static_cast<size_t>(i)];
        const auto seq = Trigger().RecordedSequence(i);
        // A camera that keeps no reference time per sequence has the
        // recording's one (its trigger's time), which its frames are shown
        // against: the file keeps that, so its frames read back as shown.
        e.Reftime = Cam().CamVers.bolLastFrameFlag != 0 ? seq.dblRefTime : Cam().CamVers.dblTriggerTime;
        e.strDate = CutCharacters(text, 10);
        // The first 10 characters are the date, one is skipped, and the next 8 are the time; a
        // text of 11 or fewer has no time.
        e.strTime = text.size() > 11 ? CutCharacters(text.substr(11), 8) : std::string();
        // Counted from 1 in the file: with 101 as first frame saved, trigger frame 151 is number
        // 51.
        e.TriggerFrameNumber = seq.lngTriggerFrame - run.first + 1;
        e.strRefTime = CutCharacters(vb::GeneralDate(e.Reftime / 1000000.0), 24);
        h.Sequences[static_cast<size_t>(i)] = e;
      }
    } else {
      DeclaretionsMod::FillSequenceHeader(app.gAutoSaveSequence, "", *run.framesStoredNow, run.refTime,
                                          run.triggerInFile);
    }
  }
  if (closing) {
    // The name is taken from the stream, since a later auto-save call has not built run.file
    // itself.
    run.file = vb::Trim(mobjRecFile->GetrecstreamFileName());
    CloseFile(run);
  }
  if (run.reachedLoop) {
    KGRAB::WriteLogEntry("AutoSave: " + Number(NowMs() - run.t0) + "[ms] needed for storing " +
                             Number(*run.framesStoredNow) + " frames, from frame #" + Number(run.first) + " to " +
                             Number(run.last),
                         LOG_GRAB);
    if (run.autoSave && run.result == 0) {
      // The frames are stored, but the reserve is now undercut: result 1 tells the caller so. With
      // 500 MB to leave free the limit is 512000 KB.
      if (DeclaretionsMod::FreeKilobytes(DeclaretionsMod::GetTargetDrive(false)) < run.letFreeMB * 1024.0) {
        run.result = 1;
      } else if (run.lastSequence && st.AutoSaveParam.giAutoSave == 1) {
        if (DeclaretionsMod::FramesFitOnDisk(0, false) < 1.1) {
          run.result = -3;
        } else {
          Main().put_info2(Main().StatusPanelText(kStatusPanel));
        }
      }
    }
  }
  // The end.
  st.gbolFileSaving = false;
  if (st.gbolfrmFileLoaded && m_view != nullptr) m_view->SetProgressVisible(false);
  st.gabytMbBlock.assign(1, 0);
  DeclaretionsMod::WriteFileLog(Number(NowMs() - run.lastReadMs) + " DoRawDataAutoSaveFile Exit!");
  if (run.result != kFrameReadFailed) {
    Main().SetInfo2Caption(run.file);
    Main().SetInfo2Visible(true);
  }
  int64_t inFile = mlngFramesStored;
  if ((run.iCommand != 0 || closing) && mlngFramesStored > 0) {
    st.gstrLastRecFile = run.file;
    if (!DeclaretionsMod::GetFileDateCreated(run.file).empty()) {
      // Whole frames that the file's length leaves after the header area. A count other than the
      // one recorded turns the save into a failure, and the smaller number is reported.
      const int64_t n = static_cast<int64_t>(
          std::floor((st.gdblLastRecFileSize - DeclaretionsMod::HEAD_AREA_SIZE) / static_cast<double>(run.frameBytes)));
      DeclaretionsMod::WriteFileLog("in " + run.file + " " + Number(n) + " frames. Recorded " +
                                    Number(mlngFramesStored));
      if (n != mlngFramesStored) {
        KGRAB::ShowMsgBox("File " + vb::Trim(run.file) + " contains " + Number(n) + " frames. Recorded " +
                              Number(mlngFramesStored) + " frames. \r\n",
                          KGRAB::vbOKOnly, app.gstrMsgTitle);
        run.result = -1;
        run.outcome.EndedBy(Outcome::SHORT_NOT_WRITTEN);
        run.failureShown = true;
        inFile = std::min(n, inFile);
      }
    }
  }
  // What the save says: the dialog's save and the call that ends an
  // auto-save's file. "File saved." only for a file that holds every frame
  // asked for; else how many and why, also in a box unless the operator
  // stopped it or a box has named the failure.
  const bool endsFile = run.iCommand != 0 ? run.reachedLoop : run.counted && (closing || run.result < 0);
  if (endsFile && run.counted) {
    run.outcome.SetWritten(inFile);
    const std::string text = KGRAB::SaveOutcomeText(run.outcome, KGRAB::SaveUnit::FRAMES);
    if (bSaveFlag && m_view != nullptr) m_view->SetCompFileCaption(text);
    KGRAB::WriteLogEntry("DoRawDataAutoSaveFile: " + run.file + ": " + text, LOG_GRAB);
    if (!run.outcome.Complete() && run.outcome.Why() != Outcome::SHORT_STOPPED) {
      std::string box = run.file.empty() ? std::string() : run.file + "\r\n";
      if (run.writeFailed) box += DeclaretionsMod::RetcodeText(run.writeCode, app.gLanguage) + "\r\n";
      if (!run.failureShown) KGRAB::ShowMsgBox(box + text, KGRAB::vbExclamation, app.gstrMsgTitle);
    }
  }
  // The stream object survives only between the calls of an auto-save whose file is still open; in
  // other cases it is released here.
  if (!(run.autoSave && !closing && Main().MainLoaded() && mlngFramesStored > 0)) mobjRecFile.reset();
  // With the main window gone the program ends from here, as the last step, after the stream has
  // been released.
  if (!Main().MainLoaded()) {
    DeclaretionsMod::WriteFileLog(Number(NowMs() - run.lastReadMs) + " gbolfrmMainLoaded = False " +
                                  Number(mlngFramesStored));
    KGRAB::ExitApplication();
  }
}

// Runs one save. Returns 0 when it went through or was stopped or refused by the operator, 1 when
// the free reserve is undercut afterwards, -3 for lack of room, -1200 when a frame could not be
// read and -1 for other failures; a negative answer of the dialog's room check is passed on as it
// is. strFilename is not used: the name comes from the dialog or the auto-save settings.
// lngActRingFrameStored receives the frames this call added.
int32_t RawSaver::DoRawDataAutoSaveFile(int32_t iCommand, int16_t LetFreeDiskSpace, const std::string& strFilename,
                                        int32_t lngStartFrameOffset, int32_t& lngActRingFrameStored) {
  (void)strFilename;
  FilesState& st = FilesMod();
  AppState& app = App();
  auto& vers = Cam().CamVers;
  AutoSaveParams& p = st.AutoSaveParam;
  Run run;
  run.iCommand = iCommand;
  run.letFreeMB = LetFreeDiskSpace;
  run.autoSave = iCommand == 0;
  // Sequences count from 0, so the last of 4 is number 3. Its call closes the file.
  run.lastSequence = run.autoSave && app.gAutoSaveSequence == Trigger().GetSequenceCount() - 1;
  run.framesStoredNow = &lngActRingFrameStored;
  lngActRingFrameStored = 0;
  run.lastReadMs = NowMs();

  // 1. Preparation.
  const int16_t set = KGRAB::GetCamParSetBase();
  const int32_t lineLen = static_cast<int32_t>(app.gaCamPar(set, CP_LineLen));
  const int32_t numLin = static_cast<int32_t>(app.gaCamPar(set, CP_NumLin));
  run.frameBytes = static_cast<int64_t>(lineLen) * numLin;
  if (run.frameBytes < 1) {
    KGRAB::WriteLogEntry("DoRawDataAutoSaveFile: no frame geometry", LOG_GRAB | LOG_ERROR);
    return -1;
  }
  if (st.gbolMbBlocks) {
    // Example: blocks of 8 MB and frames of 1280 x 1024 bytes give 8388608 / 1310720 = 6.4, so 6
    // frames. The limit keeps the number within 16 bits.
    run.blockFrames = static_cast<int16_t>(
        std::min<double>(vb::Fix(st.gintMbBlocks * 1048576.0 / static_cast<double>(run.frameBytes)), INT16_MAX));
    st.gabytMbBlock.assign(static_cast<size_t>(std::max<int64_t>(run.blockFrames, 0) * run.frameBytes + 1), 0);
  }
  Main().SetInfo2Visible(false);

  // 2. Target folder; the dialog checks its frames first.
  if (!run.autoSave) {
    run.folder = st.gstrLastFilePath;
    p.strDrive = DeclaretionsMod::GetDrivePart(st.gstrLastFilePath, "C:");
    p.strDirectory = DeclaretionsMod::GetDirectoryPart(st.gstrLastFilePath);
    // The dialog's two numbers may stand in either order: 10 to 1 is 10 frames, like 1 to 10.
    const int32_t n = m_view == nullptr ? 1 : std::abs(ToLong(m_view->ToText()) - ToLong(m_view->FromText())) + 1;
    const double fit = DeclaretionsMod::FramesFitStatusText(n, true);
    if (fit < 0) return static_cast<int32_t>(fit);
  } else {
    run.folder = p.strDrive;
  }

  // 3. Auto-save: room, stamp, folder.
  if (run.autoSave) {
    // Free space equal to the reserve is refused as well. Finish then closes a file that earlier
    // sequences have left open.
    if (DeclaretionsMod::FreeKilobytes(DeclaretionsMod::GetTargetDrive(false)) <= LetFreeDiskSpace * 1024.0) {
      run.result = -3;
      Finish(run);
      return run.result;
    }
    // Made in each auto-save call, but only the one that opens the file puts it into the name.
    run.stamp = Stamp();
    if (app.gAutoSaveSequence == 0) {
      run.folder = p.strAutoSaveDir;
      std::error_code ec;
      std::filesystem::create_directories(qv::platform::LocalPath(run.folder), ec);
      // An error counts only if the folder is not there afterwards.
      if (ec && !std::filesystem::is_directory(qv::platform::LocalPath(run.folder))) {
        run.folder = DeclaretionsMod::GetDrivePart(run.folder, "");
      }
      p.strLastAutosaveDir = run.folder;
    }
  } else {
    // 4. The dialog's stem.
    run.stem = m_view != nullptr ? m_view->SearchSpecText() : std::string();
  }

  // 5. Frame selection.
  const bool listMode = !run.autoSave && m_view != nullptr && !m_view->FromToSelected() && SaveFromCameratoRaw();
  if (app.gAutoSaveSequence == 0 || !run.autoSave) {
    // Only the first sequence of an auto-save starts the count anew. Later ones continue it, and
    // the dialog's save goes on from the count it finds.
    if (run.autoSave) mlngFramesStored = 0;
  }
  run.framesBefore = mlngFramesStored;
  if (run.autoSave) {
    const auto seq = Trigger().RecordedSequence(app.gAutoSaveSequence);
    // The total over all sequences, because the outcome is judged for the whole file and not for
    // one call.
    run.outcome.SetAsked(AutoSaveAsked(p.lngFramesBefore, p.lngFramesAfter));
    run.counted = true;
    // The trigger frame is read as a test before anything is written. The address is cleared
    // first, so that a value found afterwards comes from this read.
    Frames().SetStoreFrameAddress(0);
    const int32_t read = Frames().ReadFrameRetry(seq.lngTriggerFrame);
    run.lastReadMs = NowMs();
    if (read < 0 || Frames().StoreFrameAddress() == 0) {
      run.result = kFrameReadFailed;
      run.outcome.EndedBy(Outcome::SHORT_NO_ANSWER);
      Finish(run);
      return run.result;
    }
    run.refTime = seq.dblRefTime;
    AutoSaveRange(seq, p.lngFramesBefore, p.lngFramesAfter, run.first, run.last);
    // Example: 60 frames already in the file, range from 101, trigger 151 give 60 + 151 - 101 + 1
    // = 111. It is worked out from the range as asked for, before a reversed one is swapped.
    run.triggerInFile = static_cast<int32_t>(static_cast<int64_t>(lngStartFrameOffset) + seq.lngTriggerFrame -
                                             run.first + 1);
    if (run.first > run.last) std::swap(run.first, run.last);
  } else if (!listMode) {
    run.first = m_view != nullptr ? ToLong(m_view->FromText()) : 0;
    run.last = m_view != nullptr ? ToLong(m_view->ToText()) : 0;
    if (run.first > run.last) std::swap(run.first, run.last);
    run.outcome.SetAsked(static_cast<int64_t>(run.last) - run.first + 1);
  } else {
    int32_t lowest = 0, highest = 0;
    KGRAB::NextPlayListFrame(mudtFrameListState, 0, KGRAB::PLAY_FORWARD, lowest, highest);
    // Counted before the loop starts taking frames from the same list state.
    run.outcome.SetAsked(KGRAB::PlayListFramesAhead(mudtFrameListState));
  }

  // 6. The save runs.
  if (bSaveFlag) {
    if (m_view != nullptr) m_view->SetCompFileCaption("");
    st.gbolFileSaving = true;
  }
  run.t0 = NowMs();
  run.reachedLoop = true;
  run.counted = true;

  // 7. Frame loop.
  int32_t writeCounter = 0;
  // In list mode the play list sets the frame anew on each turn and ends the loop with 0 or less;
  // otherwise the range does.
  for (int32_t frame = run.first;; ++frame) {
    if (listMode) {
      int32_t lowest = 0, highest = 0;
      frame = KGRAB::NextPlayListFrame(mudtFrameListState, 1, KGRAB::PLAY_FORWARD, lowest, highest);
      if (frame <= 0) break;
    } else if (frame > run.last) {
      break;
    }
    ++writeCounter;
    // True only while no frame is counted, so later sequences of an auto-save are appended to the
    // open file.
    const bool newFile = mlngFramesStored < 1;
    // 7.1 The file name.
    if (newFile) {
      if (!run.autoSave) {
        run.stem = DeclaretionsMod::StripLeadingBackslash(run.stem);
        run.file = Join(run.folder, run.stem + ".rec");
        p.strDrive = DeclaretionsMod::GetDrivePart(run.folder, "C:");
        p.strDirectory = DeclaretionsMod::GetDirectoryPart(run.folder);
        p.strRawFilename = run.stem;
        if (st.gbolfrmFileLoaded && m_view != nullptr) {
          m_view->SetProgressRange(0, run.last - run.first + 1);
          m_view->SetProgressValue(0);
          m_view->SetProgressVisible(true);
        }
      } else {
        run.file = DeclaretionsMod::RemoveDoubleBackslash(
            Join(p.strAutoSaveDir, p.strAutoSaveFile + "_" + run.stamp + ".rec"));
      }
      if (!DeclaretionsMod::GetFileDateCreated(run.file).empty()) {
        const int32_t answer =
            KGRAB::ShowMsgBox(run.file + LangText(63) + LangText(67),
                              KGRAB::vbYesNoCancel | KGRAB::vbQuestion | KGRAB::vbDefaultButton2, app.gstrMsgTitle);
        // 6 is the answer Yes. A refusal is no failure: the result stays 0, and with reachedLoop
        // false Finish fills no headers and shows no outcome.
        if (answer != 6) {
          run.reachedLoop = run.framesBefore > 0;
          run.result = 0;
          break;
        }
        std::error_code ec;
        std::filesystem::remove(qv::platform::LocalPath(run.file), ec);
      }
    }
    // 7.2 The frame.
    int32_t read = 0;
    int32_t sequence = 0;
    if (bSaveFlag) {
      Frames().SetStoreFrameAddress(0);
      // A copy goes into the call, so that the loop's own counter cannot be moved by it.
      int32_t f = frame, value = 0;
      Trigger().HandleImageInfo(kImageInfoSequence, f, sequence, value);
      read = Frames().ReadFrameRetry(frame);
      run.lastReadMs = NowMs();
      if (read < 0 || Frames().StoreFrameAddress() == 0) {
        run.result = kFrameReadFailed;
        run.outcome.EndedBy(Outcome::SHORT_NO_ANSWER);
        break;
      }
      run.lastSequenceRead = sequence;
    }
    // 7.3 Opening.
    if (bSaveFlag && newFile) {
      // Opened only after the first frame was read without failure, so a camera that gives no
      // answer leaves no file behind. The stream's settings and the header are filled before
      // OpenRecStream.
      mobjRecFile = std::make_unique<RecStreamClass>();
      mobjRecFile->SetrecstreamFileName(run.file, true);
      DeclaretionsMod::WriteFileLog("OpenRS...fName. " + run.file);
      RawHeader& h = st.RawHeader;
      const int32_t source = vers.gFrameSource;
      const FrameSourceParams& sp = vers.gaFrameSourceParams[static_cast<size_t>(source)];
      const auto& steps = vers.gaFrameSourceSteps[static_cast<size_t>(source)];
      const double fps = app.gaCamParRecords[0].lngFrameRate;
      mobjRecFile->CamVersbolWrapAround(true);
      mobjRecFile->CamVersLngWriteFrameLast(writeCounter);
      mobjRecFile->dblS_FRATE(fps * 100);
      mobjRecFile->S_FRATE(static_cast<int32_t>(fps));
      mobjRecFile->FirstRecord(1);
      mobjRecFile->frames_after_trigger(0);
      mobjRecFile->frames_before_trigger(400);
      mobjRecFile->frmMainLblSeqEnd(0);
      mobjRecFile->GrabberCameraLineLen(lineLen);
      mobjRecFile->GrabberCameraNumLin(numLin);
      mobjRecFile->LastRecord(0);
      mobjRecFile->lFramesRecorded(0);
      mobjRecFile->lngendoftest(0);
      mobjRecFile->offset_in_grabber(0);
      mobjRecFile->PARAM_FRAMES_DATE(vb::GeneralDate(vb::Now()));
      mobjRecFile->Recording_mode(0);
      mobjRecFile->Sequencen(vers.lngSequenceCount);
      h.FormatIdentifier = "QSEQ";
      h.HeaderVersion = 1.0001;
      h.VendorId = DeclaretionsMod::FixedText("Dravenor GmbH", RawHeader::VENDOR_ID_LENGTH);
      h.OffsetToFirstFrame = DeclaretionsMod::HEAD_AREA_SIZE;
      h.ColorMode = sp.colorMode;
      h.FrameWidthInPixel = lineLen;
      h.FrameHeightInPixel = numLin;
      h.BitsPerPixel = 8;
      h.BayerFilterStart = sp.bayerStart;
      h.BayerFilterRed = sp.redFactor;
      h.BayerFilterGreen = sp.greenFactor;
      h.BayerFilterBlue = sp.blueFactor;
      // All three gammas from the source's gamma, so that no stale value of
      // the header read last is written.
      h.GammaRed = Main().GammaCorrectionMenuChecked() ? Frames().Gamma(source) : 1.0;
      h.GammaGreen = h.GammaRed;
      h.GammaBlue = h.GammaRed;
      h.Param_1 = steps[2];
      h.Param_2 = steps[3];
      h.Param_3 = 0;
      h.FrameRate = fps;
      h.TimerBasis_mics = Cam().gdblTimerBasis;
      h.NumberOfSequences = vers.lngSequenceCount;
      h.CompleteFixedInfoPart = DeclaretionsMod::FixedText(app.gstrCameraInfoText, RawHeader::INFO_LENGTH);
      h.InfoText = DeclaretionsMod::FixedText(app.gstrInfoText, RawHeader::INFO_LENGTH);
      DeclaretionsMod::EnsureSequenceTable(h);
      // One entry more than there are sequences, and at least one, so that sequence numbers from 0
      // up to the count itself find a place. The header's own table is cleared so that no entry of
      // a header read earlier is saved.
      st.gaSeqHeaderWork.assign(static_cast<size_t>(std::max(h.NumberOfSequences, 0)) + 1, RawSequenceInfo{});
      std::fill(h.Sequences.begin(), h.Sequences.end(), RawSequenceInfo{});
      // Stays negative when the open throws, so that this counts as a failure too.
      int32_t rc = -1;
      try {
        rc = mobjRecFile->OpenRecStream();
      } catch (const vb::VbError& e) {
        run.keptError = e.Number();
      }
      if (rc < 0 || (run.keptError != 0 && run.keptError != kOpenFailureIgnored)) {
        if (rc >= 0) rc = -run.keptError;
        std::string text = "Error in OpenRSFile >" + run.file + "<, " + mobjRecFile->RSretcode2String(rc, 0);
        // The code says only that it failed; the system says why.
        if (const std::string reason = DeclaretionsMod::OpenRSFileReason(); !reason.empty())
          text += " (" + reason + ")";
        KGRAB::WriteLogEntry(text, LOG_GRAB | LOG_ERROR);
        KGRAB::ShowMsgBox(text, KGRAB::vbOKOnly, app.gstrMsgTitle);
        // Finish must find no open file. The failure has had its box, so failureShown keeps it
        // from showing a second one.
        mobjRecFile.reset();
        run.reachedLoop = false;
        run.failureShown = true;
        run.outcome.EndedBy(Outcome::SHORT_NOT_WRITTEN);
        run.result = -1;
        break;
      }
    }
    // 7.4 The read-out ended without a frame.
    if (read > 0) {
      run.outcome.EndedBy(Outcome::SHORT_SOURCE_END);
      break;
    }
    if (bSaveFlag) {
      // 7.5 Singly, or gathered into blocks.
      const auto* address = reinterpret_cast<const uint8_t*>(Frames().StoreFrameAddress());
      // The first three frames of a file and the last ones go out singly. With frames 1 to 100 and
      // blocks of 6, frames 1 to 3 are single, 4 to 93 make 15 blocks, and 94 to 100 are single
      // again. In list mode run.last is 0, so every frame is single.
      const bool single =
          !st.gbolMbBlocks || run.blockFrames < 3 || mlngFramesStored <= 2 || frame >= run.last - run.blockFrames;
      int32_t k = 0;
      const void* sourceBytes = address;
      if (single) {
        // Gathered frames are older than this one and must reach the file first.
        if (run.gathered > 0 && WriteBlock(run, st.gabytMbBlock.data(), run.gathered, frame) < 0) break;
        k = 1;
      } else {
        // The frame is copied because the block is written only some turns later, when further
        // frames have been read.
        std::memcpy(st.gabytMbBlock.data() + static_cast<size_t>(run.gathered) * run.frameBytes, address,
                    static_cast<size_t>(run.frameBytes));
        ++run.gathered;
        // Until the block is full k stays 0 and nothing is written in this turn.
        if (run.gathered == run.blockFrames) {
          k = run.blockFrames;
          sourceBytes = st.gabytMbBlock.data();
        }
      }
      // 7.6 The trace's pace.
      if (st.gbolTestRaw && std::abs(run.last - run.first) < 10) KGRAB::SleepLogged(1000);
      // 7.7 Writing.
      if (k > 0 && WriteBlock(run, sourceBytes, k, frame) < 0) break;
    }
    // 7.8 Counting.
    DeclaretionsMod::YieldToMessageLoop();
    // Tested before the count goes up, so it holds for the first two frames of a file.
    if (!st.gbolFileAbort && app.gAutoSaveSequence <= 1 && mlngFramesStored <= 1) {
      modAutoSave::SaveAutoSaveParams(ASK_ALL);
    }
    // A sequence number outside the table is left out of the per-sequence counts, but the frame
    // still counts for the file.
    if (sequence >= 0 && static_cast<size_t>(sequence) < st.gaSeqHeaderWork.size()) {
      ++st.gaSeqHeaderWork[static_cast<size_t>(sequence)].NumberofFrames;
    }
    // Reached only after the frame was written or gathered, so the frame whose write failed is not
    // counted.
    ++mlngFramesStored;
    if (st.gbolfrmFileLoaded && m_view != nullptr && m_view->ProgressMax() >= mlngFramesStored) {
      m_view->SetProgressValue(mlngFramesStored);
    }
    // 7.9 Stops.
    if (st.gbolFileAbort) {
      run.outcome.EndedBy(Outcome::SHORT_STOPPED);
      break;
    }
    if (app.gLastAction != kAutoSaveRunning && app.gLastAction != kDialogSaving) {
      run.outcome.EndedBy(Outcome::SHORT_STOPPED);
      app.gActionState = ACTION_IDLE;
      break;
    }
  }
  // Frames still gathered when the loop ends go out as one block, so that
  // every frame counted reaches the file.
  if (run.gathered > 0 && mobjRecFile != nullptr && !run.writeFailed) {
    // The return value is not needed here: WriteBlock notes a failure in run, and Finish cuts the
    // file and the counts to match.
    WriteBlock(run, st.gabytMbBlock.data(), run.gathered, run.last);
  }
  Finish(run);
  return run.result;
}
