// The camera control's readers of what the camera answers: the version
// texts of the identification, hexadecimal replies, the date and number
// texts (also as time stamps) and the name and white-balance block. Input:
// the version text, a newline, the extended text (the whole input is also
// the block).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "commands/ReplyParsing.h"
#include "conversions/Timestamp.h"
#include "ident/CameraHelpers.h"
#include "ident/Identification.h"
#include "ident/NameBlock.h"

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
  const std::vector<uint8_t> block(data, data + size);
  Cam().CamVers.gaFrameSourceParams[0].colorMode = size % 2 == 0 ? 1 : 0;
  (void)CamControl::ParseNameAndWhiteBalance(block, static_cast<int16_t>(size > 100 ? 100 : size), Cam().CamVers);
  return 0;
}
