#pragma once

// The camera library's application object: one instance, made when the
// library is loaded. It names the help file, without the "_Dbg" and "_Prf"
// endings of debug and profile builds, and the per-user values of the
// library's dialogs: maker "Dravenor GmbH", application "Tavrel Camera
// Library", an ini file through qv::platform::UserSettings. Read-only after
// its construction.

#include <string>

#include "QvExport.h"
#include "UserSettings.h"

class QV_EXPORT CCamLibApp {
 public:
  explicit CCamLibApp(std::string helpFilePath);

  // Removes the first "_Dbg" and then the first "_Prf" from the help file
  // path, and sets the registry key. True.
  bool InitInstance();

  const std::string& GetAppName() const { return m_appName; }
  const std::string& GetHelpFilePath() const { return m_helpFilePath; }
  const std::string& GetRegistryKey() const { return m_registryKey; }
  // The per-user values under the key (after InitInstance); the library's
  // values are in the empty section.
  qv::platform::UserSettings Settings() const;

  // The one instance of the library.
  static CCamLibApp& Instance();

 private:
  std::string m_appName = "Tavrel Camera Library";
  std::string m_helpFilePath;
  std::string m_registryKey;
};
