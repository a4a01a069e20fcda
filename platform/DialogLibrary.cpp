/*
 * Asks the dynamic loader whether a library is present, and binds an entry from a library file in
 * one of two folders.
 */
#include "DialogLibrary.h"

#include <dlfcn.h>

#include <filesystem>

#include "Environment.h"

namespace qv::platform {

bool WidgetsLoaded() {
  // RTLD_NOLOAD loads nothing, but a handle it returns counts as a reference, which has to be
  // given back.
  void* widgets = ::dlopen("libQt6Widgets.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (widgets == nullptr) return false;
  ::dlclose(widgets);
  return true;
}

void* LoadEntryBeside(const void* anchor, const char* file, const char* entry) {
  std::filesystem::path own;
  Dl_info info{};
  if (::dladdr(anchor, &info) != 0 && info.dli_fname != nullptr) own = std::filesystem::path(info.dli_fname).parent_path();
  // If dladdr fails, own stays empty and is skipped.
  for (const std::filesystem::path& folder : {own, ProgramFolder()}) {
    if (folder.empty()) continue;
    void* library = ::dlopen((folder / file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) continue;
    if (void* symbol = ::dlsym(library, entry)) return symbol;
    ::dlclose(library);
  }
  return nullptr;
}

}  // namespace qv::platform
