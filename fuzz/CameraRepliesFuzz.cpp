// The camera control's readers of what the camera answers: the version
// texts of the identification, hexadecimal replies and the date and number
// texts (also as time stamps). Input: the version text, a newline, the
// extended text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "commands/ReplyParsing.h"
#include "conversions/Timestamp.h"
#include "ident/CameraHelpers.h"
#include "ident/Identification.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  std::string version = input.substr(0, split);
  const std::string extended = split == std::string::npos ? std::string() : input.substr(split + 1);
  ResetAppState();
  ResetCamState();
  CamControl::IdentifyCamera(version, extended, Cam().CamVers, 1);
  int32_t kind = 0;
  CamControl::GetCameraFamilyName(input, kind);
  for (int16_t start = 0; start <= 10; ++start) (void)CamControl::HexToLong(input, start, 8);
  (void)CamControl::ParseDateText(input);
  (void)CamControl::ParseLocaleDouble(input);
  double date = 0;
  (void)CamControl::FormatTimestamp(CamControl::TS_PARSE, input, date, 1e300);
  (void)CamControl::FormatTimestamp(CamControl::TS_PARSE, input, date, 0);
  return 0;
}
