// Ini files come from users, installers and older versions: any bytes must
// read without harm, and a write must read back and keep the other sections.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Profile.h"

using namespace qv::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file =
      (std::filesystem::temp_directory_path() / ("qv-profile-fuzz-" + std::to_string(::getpid()) + ".ini")).string();
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

  const auto sections = ProfileSections(file);
  for (const auto& section : sections) {
    for (const auto& key : ProfileKeys(file, section)) {
      (void)ReadProfileString(file, section, key, "", 64);
      (void)ReadProfileInt(file, section, key, 0);
    }
  }
  const std::string section = sections.empty() ? "S" : sections.front();
  if (WriteProfileString(file, section, "FuzzKey", "value\r\n[x]")) {
    if (ReadProfileString(file, section, "FuzzKey", "missing") != "value  [x]") std::abort();
    if (ProfileSections(file).size() < sections.size()) std::abort();
  }
  return 0;
}
