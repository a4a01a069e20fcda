/*
 * Finds the free space of a save target and turns it into a ratio of frames that fit to frames
 * wanted. FramesFitStatusText picks the target with GetTargetDrive, asks FreeDiskKB and divides by
 * the frame size of the active parameter set; negative results are codes, not amounts. The file
 * system is asked on a separate thread with a time limit. gActionState decides whether message
 * boxes appear, and FramesFitOnDisk relies on that by switching it for the length of one call.
 */
#include "save/DiskSpace.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesState.h"
#include "forms/MessageBox.h"
#include "frames/FrameRanges.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "params/CamParTable.h"
#include "vb/VbNumbers.h"

namespace DeclaretionsMod {

namespace {

constexpr double kLeastFreeKB = 102400;  // 100 MB
// Has to stay negative and differ from -3, since FramesFitStatusText picks its message by
// comparing with it.
constexpr double kNotReady = -68;        // "Device unavailable"
constexpr int32_t kAnswerMs = 2000;
constexpr int16_t kStatusPanel = 3;

std::function<int64_t(const std::string&)>& FreeSpaceSource() {
  static std::function<int64_t(const std::string&)> source;
  return source;
}

int32_t& AnswerMs() {
  static int32_t milliseconds = kAnswerMs;
  return milliseconds;
}

int64_t StatFreeBytes(const std::string& folder) {
  struct statvfs fs {};
  // The negated errno shares the return value with the byte count, so callers need only test the
  // sign.
  if (::statvfs(folder.c_str(), &fs) != 0) return -static_cast<int64_t>(errno);
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

// The folder itself, else its nearest existing parent.
std::filesystem::path ExistingFolder(std::filesystem::path folder) {
  std::error_code ec;
  // Climbs until a folder exists: "/data/rec/day1" gives "/data" when only that is there. The
  // comparison with the parent ends the loop at the root, which is its own parent.
  while (!folder.empty() && !std::filesystem::exists(folder, ec) && folder.has_parent_path() &&
         folder.parent_path() != folder) {
    folder = folder.parent_path();
  }
  return folder;
}

// The file system's free bytes for this user, or a negative errno value. A
// mount that does not answer would hold the user-interface thread: the
// question runs on a thread of its own that may be left waiting.
int64_t AskFreeBytes(const std::string& folder) {
  std::function<int64_t(const std::string&)> ask = FreeSpaceSource() ? FreeSpaceSource() : StatFreeBytes;
  // Shared with the thread, so an answer that comes after the time limit still has a promise to go
  // into.
  auto answer = std::make_shared<std::promise<int64_t>>();
  std::future<int64_t> result = answer->get_future();
  std::thread([answer, ask, folder] { answer->set_value(ask(folder)); }).detach();
  if (result.wait_for(std::chrono::milliseconds(AnswerMs())) != std::future_status::ready) return -ETIMEDOUT;
  return result.get();
}

bool IsActionRecording() { return App().gActionState == ACTION_RECORD; }

}  // namespace

void SetFreeSpaceSourceForTest(std::function<int64_t(const std::string& folder)> source) {
  FreeSpaceSource() = std::move(source);
}

void SetFreeSpaceAnswerTimeForTest(int32_t milliseconds) { AnswerMs() = milliseconds; }

double FreeKilobytes(const std::string& path) {
  std::filesystem::path folder = qv::platform::LocalPath(path);
  if (folder.empty()) folder = qv::platform::HomeFolder();
  const int64_t bytes = AskFreeBytes(ExistingFolder(folder).string());
  if (bytes < 0) return kNotReady;
  // Part of a kilobyte is dropped: 1535 bytes give 1.
  return std::floor(static_cast<double>(bytes) / 1024.0);
}

double FreeDiskKB(const std::string& path) {
  const double kb = FreeKilobytes(path);
  // Must come before the floor test, which would otherwise turn -68 into -3.
  if (kb < 0) return kb;
  return kb <= kLeastFreeKB ? -3 : kb;
}

std::string GetTargetDrive(bool rawFolder) {
  const AutoSaveParams& p = FilesMod().AutoSaveParam;
  const std::string& folder = rawFolder ? p.strDirectory : p.strAutoSaveDir;
  const size_t colon = folder.find(':');
  // Keeps the character after the colon: in "E:\rec" the colon is at 1, so three characters,
  // "E:\", remain.
  if (colon != std::string::npos) return folder.substr(0, colon + 2);
  return rawFolder ? p.strDrive + folder : folder;
}

double FramesFitStatusText(int32_t framesWanted, bool rawFolder) {
  AppState& app = App();
  const AutoSaveParams& p = FilesMod().AutoSaveParam;
  double wanted = framesWanted;
  if (framesWanted == 0) {
    // With 10 frames before, 10 after and a sequence count of 3 this gives 60. The sum is formed
    // as a double, so large counts do not overflow.
    wanted = vb::Fix((static_cast<double>(p.lngFramesBefore) + p.lngFramesAfter) * Cam().CamVers.lngSequenceCount);
  }
  // Also keeps the division for the ratio away from zero.
  if (wanted < 1) wanted = 1;
  const std::string drive = GetTargetDrive(rawFolder);
  const double kb = FreeDiskKB(drive);
  if (kb < 0) {
    const std::string text = kb == kNotReady ? LangText(408) + drive + LangText(409) : LangText(397);
    Main().SetStatusPanelText(kStatusPanel, text + " " + std::to_string(static_cast<int64_t>(kb)));
    if (!IsActionRecording()) KGRAB::ShowMsgBox(text, KGRAB::vbExclamation, app.gstrMsgTitle);
    return -3;
  }
  const int16_t set = KGRAB::GetCamParSetBase();
  const double frameBytes = app.gaCamPar(set, CP_LineLen) * app.gaCamPar(set, CP_NumLin);
  if (frameBytes <= 0) {
    Main().SetStatusPanelText(kStatusPanel, LangText(397));
    return -3;
  }
  // 204800 KB and frames of 1048576 bytes give 200 whole frames; with 60 wanted the ratio is about
  // 3.33.
  const double fit = vb::Fix(kb * 1024 / frameBytes);
  const double ratio = fit / wanted;
  if (ratio >= 100) return ratio;
  if (ratio >= 2) {
    Main().SetInfo2Visible(false);
    Main().SetInfo2Caption("");
    return ratio;
  }
  Main().SetStatusPanelText(kStatusPanel, LangText(397));
  if (!IsActionRecording()) KGRAB::ShowMsgBox(LangText(397), KGRAB::vbOKOnly, app.gstrMsgTitle);
  if (ratio < 1) return -3;
  // Here the frames fit once but less than twice. A running recording gets the true ratio;
  // otherwise -30 marks the shortage.
  return IsActionRecording() ? ratio : -30;
}

double FramesFitOnDisk(int32_t framesWanted, bool rawFolder) {
  AppState& app = App();
  const int16_t kept = app.gActionState;
  // Posing as a recording suppresses the boxes and also means a ratio from 1 to below 2 is
  // returned as it is, not as -30.
  app.gActionState = ACTION_RECORD;
  const double result = FramesFitStatusText(framesWanted, rawFolder);
  app.gActionState = kept;
  return result;
}

}  // namespace DeclaretionsMod
