/*
 * Moves the Bayer start value and three colour factors between a text file, the colour record of
 * the current frame source and the camera. Loading begins with defaults, takes over what the file
 * gives, limits the factors and fills the record; a successful camera read then replaces these
 * values and the save rewrites the file. The camera requests get no values as arguments, so the
 * loader picks up their result from the record.
 */
#include "settings/WhiteBalanceFile.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "frames/FrameRanges.h"
#include "log/WriteFailures.h"
#include "requests/RemoteCamera.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

constexpr double kMinFactor = 0.1;
constexpr double kMaxFactor = 5.0;
// The order here is the file's line order: loading goes by line position and never compares the
// label text, so reordering entries would misread existing files.
constexpr std::array<const char*, 4> kLabels = {"Bayer_start: ", "Bayer_red_factor: ", "Bayer_green_factor: ",
                                                "Bayer_blue_factor: "};

std::string FilePath() {
  return qv::platform::FindWithoutCase(App().gstrDataPath, BAYER_WHITE_FILE).string();
}

// The number of a line `"label",number`: the label in quotes is dropped;
// the number is a plain decimal with a period. Nothing when the line is not
// that.
std::optional<double> LineNumber(const std::string& line) {
  size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos || line[at] != '"') return std::nullopt;
  const size_t close = line.find('"', at + 1);
  if (close == std::string::npos) return std::nullopt;
  at = line.find_first_not_of(' ', close + 1);
  if (at == std::string::npos || line[at] != ',') return std::nullopt;
  // The file is read in binary and getline removes only the LF, so the CR is still at the end;
  // left there, it would fail the end check below.
  std::string number = vb::Trim(line.substr(at + 1));
  while (!number.empty() && (number.back() == '\r' || number.back() == ' ')) number.pop_back();
  if (number.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  // The whole text must be consumed, so "1,25" is refused; strtod would also take hexadecimal,
  // "inf" and "nan", which the letters x and n rule out.
  if (end != number.c_str() + number.size() || number.find_first_of("xXnN") != std::string::npos) return std::nullopt;
  return value;
}

// The camera's name and white-balance block: written with request 303 (its
// status is not looked at), read with request 304.
void SendWhiteBalanceBlock() {
  RemoteCamera(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_WRITE_WORKING_SET, vb::VB_FALSE, 0);
}
int32_t ReadWhiteBalanceBlock() {
  return RemoteCamera(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_READ_NAME, vb::VB_TRUE, 0);
}

}  // namespace

bool HasWhiteBalanceBlock() {
  const auto& vers = Cam().CamVers;
  return !((vers.CameraType == 1 || vers.CameraType == 2) && vers.dblVersion2 < 1.89);
}

void LimitWhiteFactors(double& red, double& green, double& blue) {
  for (double* f : {&red, &green, &blue}) {
    if (*f < kMinFactor) *f = kMinFactor;
    if (*f > kMaxFactor) *f = kMaxFactor;
  }
}

void SaveBayerWhite(int16_t& start, double& red, double& green, double& blue, int32_t source, int16_t sendToCamera) {
  if (source != FRAME_SOURCE_CAMERA) return;
  {
    const std::array<std::string, 4> numbers = {vb::CStr(start), vb::CStr(red), vb::CStr(green), vb::CStr(blue)};
    std::string content;
    for (size_t i = 0; i < kLabels.size(); ++i) content += '"' + std::string(kLabels[i]) + "\"," + numbers[i] + "\r\n";
    KGRAB::WriteSettingsBytes(FilePath(), content);
  }
  if (sendToCamera != 0 && HasWhiteBalanceBlock()) SendWhiteBalanceBlock();
}

int16_t LoadBayerWhite(int16_t& start, double& red, double& green, double& blue) {
  start = 0;
  red = green = blue = 1.0;
  {
    std::ifstream in(FilePath(), std::ios::binary);
    std::string line;
    // A missing file ends the loop at once with the defaults kept; an unreadable line still uses
    // up its position, so the lines after it keep their meaning.
    for (size_t i = 0; i < kLabels.size() && std::getline(in, line); ++i) {
      const auto value = LineNumber(line);
      if (!value) continue;
      try {
        if (i == 0) {
          // A number outside the 16-bit range raises VbError, which is swallowed below, and start
          // stays 0.
          start = vb::CInt(*value);
        } else {
          (i == 1 ? red : i == 2 ? green : blue) = *value;
        }
      } catch (const vb::VbError&) {
      }
    }
  }
  LimitWhiteFactors(red, green, blue);
  auto& vers = Cam().CamVers;
  // The mask keeps the index inside the four records: 4 would select record 0.
  auto& record = vers.gaFrameSourceParams[static_cast<size_t>(vers.gFrameSource & 3)];
  record.bayerStart = start;
  record.redFactor = red;
  record.greenFactor = green;
  record.blueFactor = blue;
  if (HasWhiteBalanceBlock() && App().gActionState == ACTION_IDLE && ReadWhiteBalanceBlock() == 0) {
    start = record.bayerStart;
    red = record.redFactor;
    green = record.greenFactor;
    blue = record.blueFactor;
    // Sending is off because these values have just come from the camera.
    SaveBayerWhite(start, red, green, blue, vers.gFrameSource, vb::VB_FALSE);
  }
  return 0;
}

}  // namespace CamControl
