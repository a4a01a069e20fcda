#pragma once

// The application object of a class library: its application name, the
// help file (debug and profile builds, whose file names carry "_Dbg" and
// "_Prf", share the release build's) and the per-user values of its dialogs
// under the maker's key. Header-only, so that a library may export a class
// made from it. Read-only after InitInstance.

#include <dlfcn.h>

#include <string>

#include "UserSettings.h"

namespace qv::platform {

class LibraryApplication {
 public:
  LibraryApplication(std::string appName, std::string helpFilePath)
      : m_appName(std::move(appName)), m_helpFilePath(std::move(helpFilePath)) {}

  // Removes the first "_Dbg" and then the first "_Prf" from the help file
  // path, and sets the registry key. True.
  bool InitInstance() {
    RemoveFirst(m_helpFilePath, "_Dbg");
    RemoveFirst(m_helpFilePath, "_Prf");
    m_registryKey = "Dravenor GmbH";
    return true;
  }

  const std::string& GetAppName() const { return m_appName; }
  const std::string& GetHelpFilePath() const { return m_helpFilePath; }
  const std::string& GetRegistryKey() const { return m_registryKey; }
  // The per-user values under the registry key (after InitInstance).
  UserSettings Settings() const { return UserSettings(m_registryKey, m_appName); }

  // The file of the library that holds `address`, with the help file's
  // ending in place of its own; `fallback` when it cannot be found.
  static std::string HelpFileOf(const void* address, const char* fallback) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return fallback;
    std::string path = info.dli_fname;
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    return path + ".hlp";
  }

 private:
  static void RemoveFirst(std::string& text, const std::string& part) {
    const size_t at = text.find(part);
    if (at != std::string::npos) text.erase(at, part.size());
  }

  std::string m_appName;
  std::string m_helpFilePath;
  std::string m_registryKey;
};

}  // namespace qv::platform
