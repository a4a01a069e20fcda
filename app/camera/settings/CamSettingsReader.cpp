/*
 * Loads a settings text into the parameter table and the index of sets per camera type.
 * ReadSettings cuts the content into lines and offers each to GetCamPar, once a section is open,
 * and then to GetCamTyp. A header accepted by GetCamTyp opens a new set, and GetCamPar writes to
 * the set opened last, so the two depend on the shared counter gCamParSetCount. When a file yields
 * no section, the previous counters come back, and UseDefaultCamParSet can build a single set
 * instead.
 */
#include "CamSettingsReader.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "AppState.h"
#include "Environment.h"
#include "TextCodec.h"
#include "forms/MessageBox.h"
#include "params/CamParRecords.h"
#include "params/SettingsFile.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

constexpr int32_t kStyleExclamation = 48;
constexpr int kTextSecondType = 5;
constexpr int kTextInLine = 6;
constexpr int kTextTooManyModes = 7;
constexpr int32_t kNoSection = -1;

struct Default {
  CamParIndex row;
  double value;
};

// The defaults of a new set; the rows not listed keep what they hold.
constexpr Default kDefaults[] = {
    {CP_FrameRate, 1001},
    {CP_LineLen, 640},
    {CP_NumLin, 512},
    {CP_FrameLeft, 320},
    {CP_FrameTop, 256},
    {CP_ActSensorFreq, 69.768},
    {CP_LimitSensorFrqKestra4, 91.2},
    {CP_Photo, 511},
    {CP_PhotoLow, 100},
    {CP_BlackLevel, 20},
    {CP_TotalGain, 1},
    {CP_Videodatenbreite, 64},
    {CP_MaxLineLen, 640},
    {CP_MaxNumLin, 512},
    {CP_MinLineLen, 20},
    {CP_MinNumLin, 1},
    {CP_Center_region_of_interest, 1},
    {CP_Fixed_Frame_Geometry, 1},
    {CP_PhotoEnabled, 2},
    {CP_QKxxxxProfile, 5},
    {CP_UserDefined, 1},
};

// The casts matter: std::tolower is undefined for negative values, which bytes above 127 become
// where char is signed.
bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The error number of a file that cannot be read; 0 when it can.
int32_t OpenForInput(const std::filesystem::path& file, std::string& content) {
  std::error_code ec;
  // Some platforms let fopen open a folder and fail only at the read, so folders are sorted out
  // first. With `ec` the check does not throw; a missing file goes on to fopen, which sets errno.
  if (std::filesystem::is_directory(file, ec)) return vb::VB_ERR_PATH_FILE_ACCESS;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return vb::FileErrorNumber(errno, false);
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
  bool failed = std::ferror(f) != 0;
  // Taken before fclose, which may change errno.
  int readErrno = errno;
  std::fclose(f);
  if (failed) return vb::FileErrorNumber(readErrno, false);
  return 0;
}

// The next line of the text (ended by CR, LF or CR LF); false at the end.
bool NextLine(std::string_view content, size_t& pos, std::string_view& line) {
  // Gives a view into `content`, which must outlive it. An empty line still returns true. For
  // "a\r\nb" the first call gives "a" and moves to position 3, past both end characters.
  if (pos >= content.size()) return false;
  size_t end = content.find_first_of("\r\n", pos);
  if (end == std::string_view::npos) end = content.size();
  line = content.substr(pos, end - pos);
  pos = end;
  if (pos < content.size() && content[pos] == '\r') ++pos;
  if (pos < content.size() && content[pos] == '\n') ++pos;
  return true;
}

}  // namespace

void CamSettingsReader::InitgaCamPar(int set) {
  CamParTable& table = App().gaCamPar;
  // The table is not cleared between loads, so a row without a default can still hold the value of
  // an earlier file.
  for (const Default& d : kDefaults) {
    table(set, d.row) = d.row == CP_LimitSensorFrqKestra4 ? vb::Round(d.value, 2) : d.value;
  }
  table.SetText(set, CamParTable::DEFAULT_TEXT);
}

int16_t CamSettingsReader::GetCamTyp(const std::string& textLine) {
  if (textLine.empty() || textLine[0] != '[') return NO_SECTION_HEADER;
  size_t close = textLine.find(']');
  if (close == std::string::npos) return NO_SECTION_HEADER;
  std::string typeName;
  std::string scanMode;
  // "[K3/slow]" gives the type "K3" and the scan mode "slow". A slash behind the closing bracket
  // does not count, and without one the scan mode stays empty.
  size_t slash = textLine.find('/');
  if (slash != std::string::npos && slash < close) {
    typeName = textLine.substr(1, slash - 1);
    scanMode = textLine.substr(slash + 1, close - slash - 1);
  } else {
    typeName = textLine.substr(1, close - 1);
  }

  AppState& app = App();
  int t = -1;
  for (int i = 0; i < app.gintCamTypeCount && i < static_cast<int>(app.gaCamTypeNames.size()); ++i) {
    if (app.gaCamTypeNames[i] == typeName) {
      t = i;
      break;
    }
  }
  if (t < 0) {
    // Only the first header may enter a type. A later one with another name, compared with case,
    // is turned away before anything is changed.
    if (app.gintCamTypeCount != 0) return SECOND_CAMERA_TYPE;
    app.gaCamTypeNames[0] = typeName;
    app.gintCamTypeCount = 1;
    t = 0;
  }
  // Element 0 holds the number of sets, the elements after it their table indices. With four sets
  // stored, 4 > 3 refuses the fifth.
  auto& row = app.gaCamParSetIndex[t];
  if (row[0] > MAX_SCAN_MODES - 1) return TOO_MANY_SCAN_MODES;

  const int16_t n = app.gCamParSetCount;
  // The defaults come first because they also write the text cell, which the scan mode then
  // replaces.
  InitgaCamPar(n);
  app.gaCamPar.SetText(n, scanMode);
  ++app.gCamParSetCount;
  // Counted up before it is used as the position, so the first set lands in element 1.
  ++row[0];
  row[row[0]] = n;
  return NEW_SET;
}

void CamSettingsReader::GetCamPar(const std::string& textLine, bool bolSkipSequenceParams) {
  size_t equals = textLine.find('=');
  if (equals == std::string::npos) return;
  // The key is not trimmed: "LineLen =640" matches no parameter and is ignored.
  std::string_view key = std::string_view(textLine).substr(0, equals);
  int p = -1;
  for (int i = 0; i < CP_COUNT; ++i) {
    if (SameWithoutCase(key, gaCamParNamen[i])) {
      p = i;
      break;
    }
  }
  if (p < 0) return;
  std::string value = textLine.substr(equals + 1);
  // "0x1F" becomes "&H1F", the hexadecimal form that Val understands.
  if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) value.replace(0, 2, "&H");

  AppState& app = App();
  // Needs an open set, or the index would be -1; ReadSettings ensures this with inSections.
  const int set = app.gCamParSetCount - 1;
  if (p == CP_Text) {
    // An empty value keeps the scan mode taken from the header.
    if (!value.empty()) app.gaCamPar.SetText(set, value);
    return;
  }
  if (bolSkipSequenceParams && (p == CP_Sequence_Count || p == CP_Frames_before_relative)) return;
  double number = vb::Val(value);
  app.gaCamPar(set, p) = number;
}

int32_t CamSettingsReader::ReadSettings(const std::string& strFilename, bool bolSkipSequenceParams) {
  AppState& app = App();
  const int16_t typeCount = app.gintCamTypeCount;
  const int16_t setCount = app.gCamParSetCount;
  const int16_t modes = app.gaCamParSetIndex[0][0];
  const int16_t firstSet = app.gaCamParSetIndex[0][1];
  // Happens before the file is opened, so this cell of set 0 is cleared even when the open fails.
  app.gaCamPar(0, CP_ActPixelFreq) = 0;

  std::string content;
  // Returns before the counters are reset, so a failed open leaves the loaded sets in place.
  if (int32_t error = OpenForInput(qv::platform::FromStoredPath(strFilename), content); error != 0) return error;

  app.gCamParSetCount = 0;
  app.gintCamTypeCount = 0;
  app.gaCamParSetIndex[0][0] = 0;
  app.gaCamParSetIndex[0][1] = 0;

  bool inSections = false;
  size_t pos = 0;
  std::string_view raw;
  while (NextLine(content, pos, raw)) {
    const std::string line = qv::platform::Cp1252ToUtf8(raw);
    int16_t status = NO_SECTION_HEADER;
    try {
      // Runs before GetCamTyp, so a line is applied to the set that was open before it.
      if (inSections) GetCamPar(line, bolSkipSequenceParams);
    } catch (const vb::VbError&) {
      // A line that cannot be converted has no effect.
    }
    try {
      status = GetCamTyp(line);
    } catch (const vb::VbError&) {
      status = NO_SECTION_HEADER;
    }
    if (status == NEW_SET) inSections = true;
    if (status == SECOND_CAMERA_TYPE || status == TOO_MANY_SCAN_MODES) {
      int first = status == SECOND_CAMERA_TYPE ? kTextSecondType : kTextTooManyModes;
      KGRAB::ShowMsgBox(LangText(first) + strFilename + LangText(kTextInLine) + line, kStyleExclamation,
                        app.gstrMsgTitle);
      // Reading stops here, but the sets opened so far stay and the result is still 0.
      break;
    }
  }

  app.gCamParCamTyp = 0;
  app.gCamParScanMode = 0;
  // Still 0 only when no header was accepted, as the first accepted one sets it to 1.
  if (app.gintCamTypeCount == 0) {
    app.gintCamTypeCount = typeCount;
    app.gCamParSetCount = setCount;
    app.gaCamParSetIndex[0][0] = modes;
    app.gaCamParSetIndex[0][1] = firstSet;
    return kNoSection;
  }
  return 0;
}

void CamSettingsReader::UseDefaultCamParSet(const std::string& strFilename) {
  AppState& app = App();
  // The set, its name and the counters are complete before WriteSettings and BuildCamParRecords
  // run on them.
  InitgaCamPar(0);
  app.gaCamTypeNames[0] = DEFAULT_TYPE_NAME;
  app.gintCamTypeCount = 1;
  app.gCamParSetCount = 1;
  app.gaCamParSetIndex[0][0] = 1;
  app.gaCamParSetIndex[0][1] = 0;
  KGRAB::WriteSettings(strFilename);
  KGRAB::BuildCamParRecords();
}
