/*
 * Keeps the one AppState record that App() hands out, built on first use. ResetAppState replaces
 * the whole object, so a reference from App() or LangText must not be kept across a reset.
 */
#include "AppState.h"

#include <memory>

#include "Environment.h"
#include "vb/VbError.h"

AppState::AppState() : gstrAppPath(qv::platform::ProgramFolder().string()) {
  std::error_code ec;
  // With the error_code overload a link that cannot be read gives an empty path, and so an empty
  // name, instead of an exception.
  gstrAppExeName = std::filesystem::read_symlink("/proc/self/exe", ec).stem().string();
}

namespace {

std::unique_ptr<AppState>& Instance() {
  static std::unique_ptr<AppState> state = std::make_unique<AppState>();
  return state;
}

}  // namespace

AppState& App() { return *Instance(); }

void ResetAppState() { Instance() = std::make_unique<AppState>(); }

const std::string& LangText(int number) {
  AppState& app = App();
  if (number < 0 || number >= AppState::LANG_TEXT_COUNT || app.gLanguage < 0 || app.gLanguage > 1) {
    throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE);
  }
  return app.gaLangText[app.gLanguage][number];
}
