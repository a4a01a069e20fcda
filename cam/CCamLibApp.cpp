/*
 * Derives the help file path from the library's own location and makes the single application
 * object while the library loads, with the build endings taken off that path before a caller can
 * read it.
 */
#include "CCamLibApp.h"

#include <dlfcn.h>

namespace {

void RemoveFirst(std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  if (at != std::string::npos) text.erase(at, part.size());
}

// The library's own file with the help file's ending.
std::string DefaultHelpFile() {
  Dl_info info{};
  std::string path = "QvCamLib.hlp";
  if (::dladdr(reinterpret_cast<void*>(&DefaultHelpFile), &info) != 0 && info.dli_fname != nullptr) {
    path = info.dli_fname;
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash: "/opt/v1.2/libcam.so" becomes
    // "/opt/v1.2/libcam.hlp", while "/opt/v1.2/libcam" just gets ".hlp" added.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    path += ".hlp";
  }
  return path;
}

}  // namespace

CCamLibApp::CCamLibApp(std::string helpFilePath) : m_helpFilePath(std::move(helpFilePath)) {}

bool CCamLibApp::InitInstance() {
  // The whole path is searched from the left, so a directory with this ending loses it before the
  // file name does.
  RemoveFirst(m_helpFilePath, "_Dbg");
  RemoveFirst(m_helpFilePath, "_Prf");
  m_registryKey = "Dravenor GmbH";
  return true;
}

qv::platform::UserSettings CCamLibApp::Settings() const { return qv::platform::UserSettings(m_registryKey, m_appName); }

CCamLibApp& CCamLibApp::Instance() {
  static CCamLibApp app = [] {
    CCamLibApp a(DefaultHelpFile());
    a.InitInstance();
    return a;
  }();
  return app;
}

namespace {
// Made when the library is loaded.
[[maybe_unused]] const CCamLibApp& g_theApp = CCamLibApp::Instance();
}  // namespace
