#include "save/AutoSave.h"

#include <cmath>
#include <limits>
#include <optional>

#include "AppState.h"
#include "Environment.h"
#include "FilesState.h"
#include "ini/IniFile.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "save/PathHelpers.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace modAutoSave {

namespace {

std::string Read(const char* key, const std::string& fallback) {
  return IniFile::ReadIniString(SECTION, key, fallback, GetAutoSaveIniPath());
}

void Write(const char* key, const std::string& value) {
  IniFile::WriteIniString(SECTION, key, value, GetAutoSaveIniPath());
}

// "number": the leading number of the text, rounded; nothing when it does
// not fit the field.
template <typename T>
std::optional<T> Number(const std::string& text) {
  try {
    const double v = vb::Round(vb::Val(text));
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(v);
  } catch (const vb::VbError&) {
    return std::nullopt;
  }
}

// "whole number": the trimmed text as a whole number of the field's range
// (a decimal fraction is rounded); nothing for any other text.
template <typename T>
std::optional<T> Whole(const std::string& text) {
  const std::string t = vb::Trim(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const size_t digits = i;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  bool any = i > digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    const size_t fraction = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    any = any || i > fraction;
  }
  if (!any || i != t.size()) return std::nullopt;
  return Number<T>(t);
}

template <typename T>
void LoadNumber(const char* key, const char* fallback, T& field) {
  if (auto v = Number<T>(Read(key, fallback))) field = *v;
}

template <typename T>
void LoadWhole(const char* key, const char* fallback, T& field) {
  if (auto v = Whole<T>(Read(key, fallback))) field = *v;
}

std::string Text(const char* key, const char* fallback) { return vb::Trim(Read(key, fallback)); }

}  // namespace

// The data folder's file as a path of this system, so that the log names
// it as the file system does ("…/1/AutoSave.ini", not "…/1\AutoSave.ini").
std::string GetAutoSaveIniPath() { return qv::platform::LocalPath(App().gstrDataPath + "\\AutoSave.ini").string(); }

void LoadAutoSaveParams() {
  AutoSaveParams& p = FilesMod().AutoSaveParam;
  LoadNumber("frames before trigger", "10", p.lngFramesBefore);
  // The dialogs never store a negative count; one from an edited file would
  // start the saved range after the trigger frame, so it counts as none.
  if (p.lngFramesBefore < 0) {
    KGRAB::WriteLogEntry("LoadAutoSaveParams: \"frames before trigger\" = " + std::to_string(p.lngFramesBefore) +
                             " in " + GetAutoSaveIniPath() + " is taken as 0",
                         LOG_ALWAYS);
    p.lngFramesBefore = 0;
  }
  LoadNumber("frames after trigger", "10", p.lngFramesAfter);
  LoadNumber("millisceonds before trigger", "10", p.lngMsBefore);
  LoadNumber("millisceonds after trigger", "10", p.lngMsAfter);
  LoadNumber("upload mode", "2", p.lngUploadMode);
  p.strDirectory = Text("directory", "\\");
  p.strDrive = Text("drive", "C:");
  // A Linux folder stored without its drive (as earlier versions wrote it)
  // has the root as its drive.
  if (vb::Trim(p.strDrive).empty()) p.strDrive = DeclaretionsMod::GetDrivePart(vb::Trim(p.strDirectory), "");
  p.strRawFilename = DeclaretionsMod::GetFileNamePart(Text("filename", "frame"));
  p.strDirectoryBmp = DeclaretionsMod::GetDirectoryPart(Text("directoryBmp", "\\"));
  p.strDriveBmp = DeclaretionsMod::GetDrivePart(Text("driveBmp", "C:"), "C:");
  p.strFilenameBmp = Text("filenameBmp", "frame");
  LoadWhole("BmpFrame", "1", p.intBmpFrame);
  LoadWhole("RawRecordNumber", "1", p.lngRawRecordNumber);
  p.strLastAutosaveDir = Text("LastAutosaveDir", "C:\\");
  LoadWhole("giAutoSave", "0", p.giAutoSave);
  p.strAutoSaveDir = Text("AutoSaveDir", "C:\\");
  p.strAutoSaveFile = Text("AutoSaveFile", "frames");
  // The range keys have no default: "" is no whole number, so a missing key
  // leaves its field.
  LoadWhole("RawTo", "", p.lngRawTo);
  LoadWhole("RawFrom", "", p.lngRawFrom);
  LoadWhole("CamTo", "", p.lngCamTo);
  LoadWhole("CamFrom", "", p.lngCamFrom);
  if (auto v = Number<int32_t>(Read("display frames", "0"))) p.bolDisplayFrames = *v != 0;
}

void SaveAutoSaveParams(int16_t key) {
  AutoSaveParams& p = FilesMod().AutoSaveParam;
  auto save = [&](int16_t k) {
    auto number = [](int64_t v) { return std::to_string(v); };
    switch (k) {
      case ASK_FRAMES_BEFORE:
        return Write("frames before trigger", number(p.lngFramesBefore));
      case ASK_FRAMES_AFTER:
        return Write("frames after trigger", number(p.lngFramesAfter));
      case ASK_MS_BEFORE:
        return Write("millisceonds before trigger", number(p.lngMsBefore));
      case ASK_MS_AFTER:
        return Write("millisceonds after trigger", number(p.lngMsAfter));
      case ASK_UPLOAD_MODE:
        return Write("upload mode", number(p.lngUploadMode));
      case ASK_DIRECTORY:
        if (vb::Trim(p.strDirectory).empty()) return;
        // A trailing separator goes, from the field too; a Linux root stays.
        if (p.strDirectory.back() == '\\' || (p.strDirectory.back() == '/' && p.strDirectory != "/"))
          p.strDirectory.pop_back();
        return Write("directory", vb::Trim(p.strDirectory));
      case ASK_DRIVE:
        return Write("drive", vb::Trim(p.strDrive));
      case ASK_FILENAME:
        if (!vb::Trim(p.strRawFilename).empty()) Write("filename", vb::Trim(p.strRawFilename));
        return;
      case ASK_DIRECTORY_BMP:
        if (!vb::Trim(p.strDirectoryBmp).empty()) Write("directoryBmp", vb::Trim(p.strDirectoryBmp));
        return;
      case ASK_DRIVE_BMP:
        return Write("driveBmp", vb::Trim(p.strDriveBmp));
      case ASK_FILENAME_BMP:
        return Write("filenameBmp", vb::Trim(p.strFilenameBmp));
      case ASK_BMP_FRAME:
        return Write("BmpFrame", number(p.intBmpFrame));
      case ASK_RAW_RECORD_NUMBER:
        return Write("RawRecordNumber", number(p.lngRawRecordNumber));
      case ASK_LAST_AUTOSAVE_DIR:
        return Write("LastAutosaveDir", vb::Trim(p.strLastAutosaveDir));
      case ASK_AUTOSAVE:
        return Write("giAutoSave", number(p.giAutoSave));
      case ASK_AUTOSAVE_DIR:
        return Write("AutoSaveDir", vb::Trim(p.strAutoSaveDir));
      case ASK_AUTOSAVE_FILE:
        return Write("AutoSaveFile", vb::Trim(p.strAutoSaveFile));
      case ASK_RAW_FROM:
        return Write("RawFrom", number(p.lngRawFrom));
      case ASK_RAW_TO:
        return Write("RawTo", number(p.lngRawTo));
      case ASK_CAM_FROM:
        return Write("CamFrom", number(p.lngCamFrom));
      case ASK_CAM_TO:
        return Write("CamTo", number(p.lngCamTo));
      case ASK_DISPLAY_FRAMES:
        return Write("display frames", p.bolDisplayFrames ? "1" : "0");
      default:
        return;
    }
  };
  if (key != ASK_ALL) return save(key);
  for (int16_t k = ASK_FRAMES_BEFORE; k <= ASK_DISPLAY_FRAMES; ++k) save(k);
}

}  // namespace modAutoSave
