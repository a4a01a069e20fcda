// The main program's small files and answers that come from outside, each of
// the same arbitrary bytes: LANG.DAT (the language choice), the white-balance
// file BayerWhite.DAT, the first line of a last-path file (PaSave.DAT,
// PaLoad.DAT), the head of a firmware or command file sent to the camera,
// and the camera's column table read back as hex text. Beside
// "no crash": the language is 0 or 1, the white-balance factors lie within
// the file's limits and are what the frame source keeps, a last path is text
// of the line, and the hex text changes only the low bytes of the table
// entries from its start, never past the table.

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppState.h"
#include "DownloadHead.h"
#include "CamState.h"
#include "processing/FrameProcessing.h"
#include "save/PathHelpers.h"
#include "settings/WhiteBalanceFile.h"
#include "texts/LanguageFile.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("tachyra-inputs-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(folder / "LANG.DAT", std::ios::binary | std::ios::trunc) << bytes;
  std::ofstream(folder / "BayerWhite.DAT", std::ios::binary | std::ios::trunc) << bytes;
  ResetAppState();
  ResetCamState();
  AppState& app = App();
  app.gstrDataPath = folder.string();

  const int16_t language = KGRAB::ReadLanguageChoice();
  Check(language == 0 || language == 1);

  // A camera without a white-balance block: the file alone counts.
  auto& vers = Cam().CamVers;
  vers.CameraType = 1;
  vers.dblVersion2 = 1.0;
  int16_t start = -1;
  double red = 0, green = 0, blue = 0;
  Check(CamControl::LoadBayerWhite(start, red, green, blue) == 0);
  for (double factor : {red, green, blue}) Check(factor >= 0.1 && factor <= 5.0);
  const auto& record = vers.gaFrameSourceParams[size_t(vers.gFrameSource & 3)];
  Check(record.bayerStart == start && record.redFactor == red && record.greenFactor == green &&
        record.blueFactor == blue);

  const std::string line = bytes.substr(0, bytes.find('\n'));
  const std::string path = DeclaretionsMod::LastPathOfLine(line, "C:\\m_bilder");
  Check(path == "C:\\m_bilder" || line.find('"' + path + '"') != std::string::npos);

  // The head: its first 20 bytes.
  const std::string head = bytes.substr(0, 20);
  const DownloadHead parsed = ReadDownloadHead(head);
  Check(parsed.kind == head.substr(0, 2));
  Check(parsed.image == (parsed.kind == ":e" || parsed.kind == ":h"));
  Check(parsed.flash >= -1 && parsed.flash <= 0xFFFFFFFFll);
  if (parsed.flash >= 0) Check(head.size() >= 11 && head.find_first_not_of("0123456789abcdefABCDEF", 3) >= 11);

  // The column table: marked high bytes that must stay; the start from the
  // first byte (0 ... 255, odd ones too).
  auto& table = app.gudtCorrectionTable.bytes;
  for (size_t i = 0; i < table.size(); ++i) table[i] = int16_t(0x5A00 | (i & 0xFF));
  const int32_t from = size != 0 ? data[0] : 0;
  CamControl::HexStringToByteTable(bytes, from);
  for (size_t i = 0; i < table.size(); ++i) {
    Check((table[i] & 0xFF00) == 0x5A00);
    if (int64_t(i) < from / 2) Check((table[i] & 0xFF) == int16_t(i & 0xFF));
  }
  return 0;
}
