// The application's text files come from installers, operators and older
// versions: a language text file and a recording settings file of any bytes
// must load without harm, and numbers read with the application's rules
// either give a value or fail with the run-time error of their kind.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppState.h"
#include "params/RecordSettingsFile.h"
#include "texts/LanguageFile.h"
#include "vb/VbError.h"
#include "vb/VbText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("tachyra-texts-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(folder / "CORVAeng.txt", std::ios::binary | std::ios::trunc) << bytes;
  std::ofstream(folder / "PaRecSer.DAT", std::ios::binary | std::ios::trunc) << bytes;

  ResetAppState();
  AppState& app = App();
  app.gstrLangTextFile = (folder / "CORVAeng.txt").string();
  app.gstrDataPath = folder.string();
  if (KGRAB::LoadLanguageFile() != 0) std::abort();
  for (const std::string& text : app.gaLangText[1]) {
    if (!text.empty()) std::abort();  // only the current language's column is filled
  }
  if (!app.gaLangText[0][478].empty()) std::abort();
  KGRAB::LoadRecordSettingsFile();

  try {
    (void)vb::Val(bytes);
  } catch (const vb::VbError& e) {
    if (e.Number() != vb::VB_ERR_OVERFLOW) std::abort();
  }
  return 0;
}
