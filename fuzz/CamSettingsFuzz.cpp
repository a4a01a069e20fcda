// Camera settings files are edited by hand and carried between machines: a
// file of any bytes must read without harm, leave at most four sets of one
// camera type, and give 0 or -1.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppState.h"
#include "settings/CamSettingsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = [] {
    auto folder = std::filesystem::temp_directory_path() / ("tachyra-camsettings-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder / "CORVA.CAM";
  }();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(reinterpret_cast<const char*>(data), size);

  ResetAppState();
  const int32_t result = CamSettingsReader::ReadSettings(file.string(), size % 2 == 1);
  const AppState& app = App();
  if (result != 0 && result != -1) std::abort();
  if (app.gCamParSetCount < 0 || app.gCamParSetCount > 4) std::abort();
  if (app.gaCamParSetIndex[0][0] != (result == 0 ? app.gCamParSetCount : 0)) std::abort();
  if (app.gCamParCamTyp != 0 || app.gCamParScanMode != 0) std::abort();
  return 0;
}
