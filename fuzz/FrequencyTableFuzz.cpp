// The reader of the frequency table file "qk75xxFrequencies.txt", which
// lies in the program or data folder and may be damaged or altered: the
// input is the file's contents, read by the first lookup, then looked up in
// both directions.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "timing/FrequencyTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A program folder of its own, removed when the run ends.
  static const struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tachyra-freq-fuzz-" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } folderOwner;
  const std::filesystem::path& folder = folderOwner.path;
  ResetAppState();
  ResetCamState();
  App().gstrAppPath = folder.string();
  {
    std::ofstream out(folder / modSensorClock::FREQUENCY_TABLE_FILE, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Cam().gdblMinSensorClock = 2.5;
  Cam().gdblMaxSensorClock = 70.0417;
  for (double clock : {0.0, 2.5, 33.3, 70.0417, 1000.0}) {
    for (int32_t direction : {0, 1}) {
      double c = clock, out = 0;
      int32_t reg = 0;
      (void)modSensorClock::LookupFrequencyTable(direction, c, out, reg);
    }
  }
  return 0;
}
