/*
 * Exports a run of frames, from a range or a play list, into one AVI through the writer library
 * and reports to the dialog how the run ended. DoMakeAviNow settles the name, tests that the file
 * can be written and calls WriteAviFrames twice: first to count for the size estimate, then to
 * write. The writing pass brings each frame into the picture, opens the AVI once the first one is
 * there, and hands the picture's image to the library. Open, write and close share the record
 * `opt`. Cancelling works through gAviCancel, which is looked at after each PumpEvents, so a run
 * stops between frames.
 */
#include "avi/AviExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesState.h"
#include "TextCodec.h"
#include "flat/FlatApis.h"
#include "forms/MessageBox.h"
#include "log/LogEntry.h"
#include "misc/SmallRoutines.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "exit/ExitPath.h"
#include "save/DiskSpace.h"
#include "save/PathHelpers.h"
#include "texts/SaveTexts.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

AviExportGlobals& AviGlobals() {
  static AviExportGlobals globals;
  return globals;
}

namespace {

// Sums as VB's MsgBox takes them: 4 asks Yes/No and is added to the icon, 16 for critical or 32
// for a question. 7 is the answer No.
constexpr int32_t kMsgCritical = 16;
constexpr int32_t kMsgCriticalYesNo = 20;
constexpr int32_t kMsgQuestionYesNo = 36;
constexpr int32_t kMsgExclamation = 48;
constexpr int32_t kAnswerNo = 7;
// WriteAviFrames returns this when gAviCancel is 1 at the end and the AVI closed without error.
constexpr int32_t kCancelled = -2000;

int32_t Box(const std::string& text, int32_t buttons) {
  return KGRAB::ShowMsgBox(text, buttons, App().gstrMsgTitle);
}

// A text that can't be loaded becomes an empty string, so a message box still appears and a run
// isn't broken off for want of a caption.
std::string Text(int number) {
  try {
    return LangText(number);
  } catch (...) {
    return {};
  }
}

// Number of a text field, with halves going to the even neighbour: "12.5" gives 12. Input that
// makes the conversion throw, such as a number too large for 32 bits, counts as 0.
int32_t Rounded(const std::string& text) {
  try {
    return vb::CLng(vb::Val(text));
  } catch (...) {
    return 0;
  }
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The VB error of an existence or writability test: 53 file not found, 76
// path not found, 75 access refused.
struct FileError {
  int32_t number = 0;
  std::string description;
};
// The open that feeds this uses O_CREAT, which makes a missing file itself. ENOENT therefore
// points to a missing folder, hence "Path not found" rather than "File not found".
FileError ErrorOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return {76, "Path not found"};
    case EACCES:
    case EPERM: return {70, "Permission denied"};
    default: return {75, "Path/File access error"};
  }
}

// An empty function means that the real file size is used.
std::function<double(const std::string&)>& FileSizeSeam() {
  static std::function<double(const std::string&)> seam;
  return seam;
}

// The frames a range run takes: from start in steps of `step` (rounded) while
// the frame lies within stop.
int64_t FramesOfRange(int32_t start, int32_t stop, int32_t direction, double step) {
  // Must round and compare as the loop in WriteAviFrames does, or the outcome would expect another
  // number of frames than the run writes. The unrounded position is carried on so that rounding
  // errors don't add up: 1 to 10 at 30 percent has step 3.33 and takes 1, 4 and 8, so 3 frames.
  // Multiplying by direction lets one comparison serve falling ranges too.
  int64_t frames = 0;
  double position = start;
  for (int64_t frame = start; static_cast<int64_t>(stop) * direction >= frame * direction; ++frames) {
    position += step;
    frame = static_cast<int64_t>(std::nearbyint(position));  // halves to even, as CLng
  }
  return frames;
}

// False for a folder, and also when the path can't be examined, as the error_code form doesn't
// throw.
bool Exists(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

}  // namespace

void AviExport::SetFileSizeForTest(std::function<double(const std::string& path)> size) {
  FileSizeSeam() = std::move(size);
}

std::string AviExport::TimeLeftText(double seconds) {
  // Part seconds are dropped: 3725.9 gives "1:02:05". Eight hours and some minutes are still
  // written in full; from 32400 seconds on it is "> 9 h".
  const int64_t whole = static_cast<int64_t>(std::floor(seconds));
  const int64_t hours = whole / 3600;
  if (hours > 8) return "> " + std::to_string(hours) + " h";
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(hours),
                static_cast<long long>((whole % 3600) / 60), static_cast<long long>(whole % 60));
  return text;
}

std::string AviExport::AviFileName(const std::string& typed) {
  std::string name = Trim(typed);
  const size_t separator = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // A dot counts as the start of an extension only after the last separator: "clip.old.bmp"
  // becomes "clip.old.avi", while "dir.v1/run" keeps its folder and becomes "dir.v1/run.avi".
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) name.resize(dot);
  return name + ".avi";
}

void AviExport::SetFileNameBuffer(const std::string& text) {
  FileNameBuffer.fill(0);
  const std::string bytes = qv::platform::Utf8ToCp1252(text);
  // The length is measured after conversion, in code page bytes. The buffer has 2001 bytes, so a
  // name of 2000 still ends in a zero; a longer one isn't cut but leaves the buffer all zero.
  if (bytes.size() <= 2000) std::memcpy(FileNameBuffer.data(), bytes.data(), bytes.size());
}

// Needs a frame in the picture already, as size and bit depth are read from it. That is why the
// writing pass calls it after the first fetch and before AVIOpenFile.
void AviExport::SetAVIBitmapInfo() {
  IPictureView& picture = Picture();
  if (AviGlobals().gAviRoiId != 0) {
    m_host.InitRoiImage();
  } else {
    // Rounded down to a multiple of 4: 1023 rows give 1020.
    opt.bi.biHeight = (picture.ImageFullHeight() / 4) * 4;
    opt.bi.biWidth = picture.ImageWidth();
    opt.cropFlag = 0;
  }
  const int32_t bits = picture.ImageBits();
  if (bits > 0) {
    opt.bi.biBitCount = static_cast<uint16_t>(bits);
  } else {
    // The picture gives no depth, so the current source's colour mode decides. The index is
    // checked against the table first; a source outside it counts as grey, 8 bits.
    const CamVersRecord& vers = Cam().CamVers;
    const int32_t source = vers.gFrameSource;
    const bool colour = source >= 0 && source < static_cast<int32_t>(std::size(vers.gaFrameSourceParams)) &&
                        vers.gaFrameSourceParams[source].colorMode == 1;
    opt.bi.biBitCount = colour ? 24 : 8;
  }
  opt.bi.biSize = 40;
  opt.bi.biPlanes = 1;
  opt.bi.biCompression = 0;
  opt.bi.biSizeImage = 0;
  opt.bi.biXPelsPerMeter = 0;
  opt.bi.biYPelsPerMeter = 0;
  opt.bi.biClrUsed = 256;
  opt.bi.biClrImportant = 0;
  opt.orientation = m_host.ChangeDirectionChecked() ? 0 : -1;
  opt.flagA = -1;
  opt.flagB = 0;
  opt.flagC = 0;
  opt.framesPerSecond = Rounded(m_host.FrameRateText());
  opt.recordKind = qv::avi::kAviRecordKind;
  // A grey ramp, with the same value in all three colour bytes: entry 128 is 0x808080.
  for (uint32_t i = 0; i < 256; ++i) opt.palette[i] = i | (i << 8) | (i << 16);
  KGRAB::WriteLogEntry("SetAVIBitmapInfo: opt.bi.biHeight = " + vb::Str(opt.bi.biHeight) +
                           ", opt.bi.biWidth = " + vb::Str(opt.bi.biWidth),
                       -1);
}

// With intMode 0 nothing is written; the result is the number of frames in the whole range, not
// thinned by the percentage, or in the play list. With intMode 1 the result is 0 for a finished
// run, negative for a failed or cancelled one, and positive when the file reached 2 GB. Both modes
// set up the progress bar and, for a list, move the play list cursor.
int32_t AviExport::WriteAviFrames(int16_t intMode, int32_t lngStart, int32_t lngStop, double dblPercent,
                                  bool bolList, int32_t& lngLastFrame) {
  AviExportGlobals& g = AviGlobals();
  // At least 1 percent, so that the step below never divides by zero. 25 percent gives a step of
  // 4, or -4 for a falling range.
  const double p = std::max(dblPercent, 1.0) / 100.0;
  m_host.SetProgressMin(0);
  m_host.SetTimeLeftCaption("???");
  const double startTime = m_host.Now();
  double lastUpdate = 0;
  int32_t direction = 1;
  int32_t count = 0;
  int32_t frame = lngStart;
  int32_t remaining = 0;
  double position = lngStart;
  double step = 1;
  bool endFlag = false;
  int32_t first = 0, last = 0;
  if (!bolList) {
    int32_t max = lngStop, min = lngStart;
    if (lngStart > lngStop) {
      direction = -1;
      max = lngStart;
      min = lngStop;
    } else if (lngStart == lngStop) {
      // A single frame would give the bar equal ends, so the upper one is moved up by one.
      max = lngStop + 1;
    }
    m_host.SetProgressMax(max);
    m_host.SetProgressMin(min);
    m_host.SetProgressValue(min);
    count = std::abs(lngStart - lngStop) + 1;
    step = direction / p;
    endFlag = static_cast<int64_t>(lngStop) * direction < static_cast<int64_t>(frame) * direction;
  } else {
    KGRAB::NextPlayListFrame(playList, 0, KGRAB::PLAY_FORWARD, first, last);
    frame = KGRAB::NextPlayListFrame(playList, 1, KGRAB::PLAY_FORWARD, first, last);
    if (frame <= 0) {
      endFlag = true;
      count = 0;
    } else {
      count = 1;
      while (KGRAB::NextPlayListFrame(playList, 1, KGRAB::PLAY_FORWARD, first, last) > 0) ++count;
      // Counting has run the cursor to the end of the list, so it is started again and the first
      // frame fetched anew for the writing loop.
      KGRAB::NextPlayListFrame(playList, 0, KGRAB::PLAY_FORWARD, first, last);
      frame = KGRAB::NextPlayListFrame(playList, 1, KGRAB::PLAY_FORWARD, first, last);
      m_host.SetProgressMin(1);
      m_host.SetProgressMax(count + 1);
      endFlag = false;
      remaining = count;
    }
  }

  int32_t result = count;
  if (intMode == 1) {
    closedWhole = false;
    // The frames this run takes (the percentage thins a range out).
    outcome = qv::ui::SaveOutcome(bolList ? count : FramesOfRange(lngStart, lngStop, direction, step));
    const int32_t source = Cam().CamVers.gFrameSource;
    const bool recSource = source == FRAME_SOURCE_RAW_FILE;
    KGRAB::WriteLogEntry("CMD_PROCESS_AVI: ", -1);
    AviMetadata::buildIniData(aviIniData, 0, 0, 0, source);
    // Has to be 2 before the loop starts, because any other value ends the run after its first
    // frame.
    g.gAviCancel = 2;
    writing = true;
    g.gAviExportRunning = true;
    int32_t written = 0;
    bool opened = false;
    enum class Stop { kEnd, kFetch, kWrite } stop = Stop::kEnd;
    while (!endFlag) {
      int32_t rc = -1;
      try {
        if (source == FRAME_SOURCE_SD_CARD) {
          rc = Files().ReadSdCardFrame(frame, true, true);
        } else if (recSource) {
          Main().SetFrameSliderValue(frame);
          Main().SetFrameNumberCaption(std::to_string(frame));
          FilesMod().AutoSaveParam.lngRawRecordNumber = frame;
          // The raw data fetched here is given back with GetFromRawData_Free once the frame is
          // done with. The failed open, the cancel, the failed frame and the normal end of a pass
          // each do so, and a new way out of the loop must too.
          const intptr_t address = Main().GetRawDatafromOpenedFile(rc, FilesMod().gstrLastRecFile);
          if (rc == 0) Main().ShowFrameFromRawData(address, true);
        } else {
          rc = Frames().ReadFrameRetry(frame);
        }
      } catch (...) {
        rc = -1;
      }
      if (rc != 0) {
        stop = Stop::kFetch;
        break;
      }
      if (!opened) {
        SetAVIBitmapInfo();
        m_host.ShowInfo();
        SetFileNameBuffer(m_host.FileNameText());
        int32_t openRc;
        try {
          openRc = FlatApis::AVIOpenFile(reinterpret_cast<const char*>(FileNameBuffer.data()), &opt);
        } catch (const vb::VbError& error) {
          openRc = -std::abs(error.Number());
        }
        KGRAB::WriteLogEntry("AVIOpenFile: lngRc = " + vb::Str(openRc), -1);
        if (openRc != 0) {
          Box(Text(179), kMsgCritical);
          writing = false;
          g.gAviExportRunning = false;
          if (recSource) Main().GetFromRawData_Free();
          // Made negative whatever sign the library used, since DoMakeAviNow reads a result of 0
          // or more as success. The running flags are cleared by hand above because this return
          // skips the end of the function.
          return openRc < 0 ? openRc : -openRc;
        }
        opened = true;
      }
      const intptr_t image = Picture().lpImageBox();
      // Progress: 1 .. count through the play list, else the frame's place.
      int32_t value;
      if (bolList) {
        // With 3 frames the maximum is 4 and the values run 1, 2, 3.
        value = m_host.ProgressMax() - remaining;
        --remaining;
      } else {
        // A falling range is mirrored so that the bar still grows: from 10 down to 1, frame 10
        // shows as 1 and frame 4 as 7.
        value = direction > 0 ? frame : m_host.ProgressMax() + m_host.ProgressMin() - frame;
      }
      m_host.SetProgressValue(value);
      const double now = m_host.Now();
      const int32_t min = m_host.ProgressMin();
      // The first condition keeps the division below from a zero divisor. The others wait two
      // seconds for a usable speed and then renew the text about three times a second. After 10 s
      // at value 21 of 1 to 101, 10 * 80 / 20 leaves 40 s.
      if (value > min && now - startTime > 2.0 && now - lastUpdate >= 0.33) {
        lastUpdate = now;
        const double left = (now - startTime) * (m_host.ProgressMax() - value) / (value - min);
        m_host.SetTimeLeftCaption(TimeLeftText(left));
      }
      int32_t writeRc;
      try {
        writeRc = FlatApis::AVIWriteDIB2(&opt, reinterpret_cast<const void*>(image));
      } catch (...) {
        writeRc = -1;
      }
      if (writeRc != 0) {
        stop = Stop::kWrite;
        break;
      }
      // Set only after a successful write, so the caller's value stays as it was if no frame got
      // into the file.
      lngLastFrame = frame;
      ++written;
      outcome.SetWritten(written);
      AviMetadata::buildIniData(aviIniData, 1, frame, written, source);
      // Here the user's clicks and a closing window get their turn, so this must come before the
      // test of gAviCancel.
      m_host.PumpEvents();
      if (bolList) {
        frame = KGRAB::NextPlayListFrame(playList, 1, KGRAB::PLAY_FORWARD, first, last);
        endFlag = frame <= 0;
      } else {
        position += step;
        frame = vb::CLng(position);
        endFlag = static_cast<int64_t>(lngStop) * direction < static_cast<int64_t>(frame) * direction;
      }
      if (g.gAviCancel != 2) {
        if (recSource) Main().GetFromRawData_Free();
        outcome.EndedBy(qv::ui::SaveOutcome::SHORT_STOPPED);
        break;
      }
      if (recSource) Main().GetFromRawData_Free();
    }
    if (stop != Stop::kEnd) {
      // The box names the failure and what the file holds.
      if (recSource) Main().GetFromRawData_Free();
      // A source that is neither card, recording file nor bitmap files is taken as the camera,
      // whose failed fetch is reported as no answer instead of an unreadable frame.
      const bool camera = source != FRAME_SOURCE_SD_CARD && !recSource && source != FRAME_SOURCE_BITMAP_FILES;
      outcome.EndedBy(stop == Stop::kWrite ? qv::ui::SaveOutcome::SHORT_NOT_WRITTEN
                      : camera             ? qv::ui::SaveOutcome::SHORT_NO_ANSWER
                                           : qv::ui::SaveOutcome::SHORT_UNREADABLE);
      Box(Text(stop == Stop::kFetch ? 210 : 180) + "\r\n" +
              KGRAB::SaveOutcomeText(outcome, KGRAB::SaveUnit::FRAMES),
          kMsgCritical);
    }
    // Close: the AVI, its metadata file, the size rule. An AVI that could
    // not be finished (its index not written) is a failed export: the write
    // error is shown, unless a failed frame has shown it already, and no
    // metadata file is written for it.
    int32_t closeRc;
    // Also reached after a cancel or a failed frame, so that the frames written so far end up in a
    // finished file.
    try {
      closeRc = FlatApis::AVICloseFile(&opt);
    } catch (const vb::VbError& error) {
      closeRc = -std::abs(error.Number());
    } catch (...) {
      closeRc = -1;
    }
    if (closeRc != 0) {
      KGRAB::WriteLogEntry("AVICloseFile: lngRc = " + vb::Str(closeRc), -1);
      if (stop != Stop::kWrite) Box(Text(180), kMsgCritical);
    }
    const std::string name = m_host.FileNameText();
    closedWhole = closeRc == 0;
    if (closeRc == 0) AviMetadata::WriteAviIniFile(aviIniData, name, opt.bi.biWidth, opt.bi.biHeight);
    double size = 0;
    try {
      const std::string path = qv::platform::LocalPath(name).string();
      // If the size can't be read it stays 0, and the 2 GB rule below doesn't apply.
      size = FileSizeSeam() ? FileSizeSeam()(path) : modGetFileSize::GetFileSize(path);
    } catch (...) {
    }
    // The order ranks the outcomes: a failed close outweighs a cancel, a cancel a failed frame,
    // and the size counts only for a run without any of these.
    if (closeRc != 0) {
      result = closeRc < 0 ? closeRc : -closeRc;
    } else if (g.gAviCancel == 1) {
      result = kCancelled;
    } else if (stop != Stop::kEnd) {
      // A frame that could not be fetched or written is no complete run.
      result = -1;
    } else if (size >= 2147483647.0 && written > 0) {
      // The number of frames of this average size that fit below 2 GB: 4294967294 bytes for 1000
      // frames give 500. The lower bound of 1 guards the division.
      result = static_cast<int32_t>(2147483647LL / std::max<int64_t>(1, vb::CLng(size / written)));
    } else {
      result = 0;
    }
    writing = false;
  }
  // Common exit.
  g.gAviExportRunning = false;
  // The main window may have been closed while events were pumped. The program ends only now,
  // after the AVI has been closed.
  if (!Main().MainLoaded()) {
    KGRAB::ExitApplication();
    m_host.EndProgram();
  }
  return result;
}

void AviExport::DoMakeAviNow(bool bolNoQuestion) {
  m_host.SaveAviDialogSettings();
  m_host.SetProgressCaption("");
  // 2. The output name.
  const std::string name = AviFileName(m_host.FileNameText());
  // 3. A name without a file part.
  if (DeclaretionsMod::GetFileNamePart(DeclaretionsMod::GetFileExtensionPart(name, ".avi")).empty()) {
    Box(Text(399), kMsgExclamation);
    return;
  }
  m_host.SetFileNameText(name);
  m_host.PumpEvents();
  // 5. The existence test; the file is never emptied here (a file made for
  // the test goes again when the run is refused).
  const std::filesystem::path file = qv::platform::LocalPath(name);
  FileError error;
  // Must be asked before the open below, which creates the file and would make every name look
  // like an existing one.
  const bool existed = Exists(file);
  if (existed && !bolNoQuestion) {
    if (Box(Text(177) + "\r\n" + Text(178), kMsgQuestionYesNo) == kAnswerNo) return;
  }
  bool madeForTest = false;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = ErrorOf(errno);
  } else {
    ::close(fd);
    madeForTest = !existed;
  }
  m_host.PumpEvents();
  // 6.
  if (error.number != 0 && error.number != 53) {
    Box(error.description + "   " + name + ",  Error =" + vb::Str(error.number), kMsgExclamation);
    return;
  }
  // Removes just a file that the test itself created; one that was there before stays untouched.
  auto refused = [&] {
    if (madeForTest) {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  };
  // 7. The count.
  int32_t unused = 0;
  const int32_t count = WriteAviFrames(0, Rounded(m_host.StartText()), Rounded(m_host.StopText()),
                                       m_host.Percent(), m_host.ListSelected(), unused);
  // 8. The size estimate, on the file system of the file's folder.
  const double pixels = static_cast<double>(opt.bi.biWidth) * opt.bi.biHeight;
  const double bytesPerFrame = pixels * opt.bi.biBitCount / 8;
  double base = 1.0;
  const std::string code = m_host.CodecFourCCCaption();
  if (code == "msvc") base = 0.24;
  else if (code == "cvid") base = 0.06;
  else if (code == "iv41") base = 0.065;
  else if (code == "iv50") base = 0.055;
  else if (m_host.DescriptionCaption() == "Device Independent Bitmap") base = 1.001;
  // Share of the raw frame size that a written frame is expected to take; smaller pictures get a
  // larger share. For 1280 x 1024 at 8 bits with "msvc" it is 0.24 + 0.0042, so 100 frames come to
  // about 32 million bytes.
  const double factor = base + (1351680.0 - pixels) / 1310720.0 * 0.13583;
  const double estimate = bytesPerFrame * factor * count;
  try {
    const double freeKB = std::nearbyint(DeclaretionsMod::FreeDiskKB(file.parent_path().string()));
    // A negative free space skips the question. The text shows whole megabytes, so 5000 KB reads
    // as 4.
    if (freeKB >= 0 && estimate / 1024 > freeKB) {
      if (Box(Text(311) + vb::Str(std::floor(freeKB / 1024)), kMsgCriticalYesNo) == kAnswerNo) {
        refused();
        return;
      }
    }
  } catch (...) {
    // Errors after the file test are ignored.
  }
  // 9. Running.
  m_host.SetFromToProcessing(1, "");
  Main().Dis_EnableButtonsForSave(false, false);
  Files().UnloadFileDialogs();
  // 10.
  busy = true;
  // Frames are kept off the display during the run unless the user ticked the box; this is undone
  // after the run whatever its result.
  Files().SetNoFrameDisplay(busy && !m_host.ShowFramesChecked());
  // 11.
  int32_t lngLastFrame = 0;
  // Cancelled is tested first below, because a cancelled run is usually also a short one and would
  // otherwise get the general text instead of its last frame number. A positive result from the
  // size rule counts as complete.
  const int32_t result = WriteAviFrames(1, Rounded(m_host.StartText()), Rounded(m_host.StopText()), m_host.Percent(),
                                        m_host.ListSelected(), lngLastFrame);
  // 12.
  busy = false;
  Files().SetNoFrameDisplay(false);
  Main().Dis_EnableButtonsForSave(true, false);
  // 13. "Complete" only for an AVI that holds every frame of the run; a run
  // that ended short says how many and why.
  if (result == kCancelled)
    m_host.SetFromToProcessing(2, Text(354) + vb::Str(lngLastFrame));
  else if (closedWhole && !outcome.Complete())
    m_host.SetFromToProcessing(2, KGRAB::SaveOutcomeText(outcome, KGRAB::SaveUnit::FRAMES));
  else if (result >= 0)
    m_host.SetFromToProcessing(2, Text(351));
  else
    m_host.SetFromToProcessing(2, Text(355));
}
