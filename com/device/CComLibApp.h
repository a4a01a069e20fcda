#pragma once

// The library's application object: one instance, made when the library is
// loaded. Its per-user values live under the maker's key "Dravenor GmbH" and
// the application "Tavrel Communication Library" (an ini file, see
// qv::platform::UserSettings).

#include <string>

#include "UserSettings.h"

class CComLibApp {
 public:
  // `helpFilePath` is where the library's help file would be.
  explicit CComLibApp(std::string helpFilePath);

  // Removes the first "_Dbg" and then the first "_Prf" from the help file
  // path (builds whose file names carry those endings share one help file)
  // and sets the registry key. True.
  bool InitInstance();

  const std::string& GetAppName() const { return m_appName; }
  const std::string& GetHelpFilePath() const { return m_helpFilePath; }
  const std::string& GetRegistryKey() const { return m_registryKey; }
  // The per-user values under the registry key (after InitInstance).
  qv::platform::UserSettings Settings() const;

  // The one instance of the library.
  static CComLibApp& Instance();

 private:
  std::string m_appName = "Tavrel Communication Library";
  std::string m_helpFilePath;
  std::string m_registryKey;
};
