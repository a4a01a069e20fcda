/*
 * Builds the one application object inside Instance() on its first call, which the namespace-scope
 * reference makes at load time, so that later callers get it already initialised.
 */
#include "CComLibApp.h"

CComLibApp::CComLibApp(std::string helpFilePath)
    : LibraryApplication("Tavrel Communication Library", std::move(helpFilePath)) {}

CComLibApp& CComLibApp::Instance() {
  static CComLibApp app = [] {
    CComLibApp a(HelpFileOf(reinterpret_cast<const void*>(&CComLibApp::Instance), "QvComLib.hlp"));
    a.InitInstance();
    return a;
  }();
  return app;
}

namespace {
// Made when the library is loaded.
[[maybe_unused]] const CComLibApp& g_theApp = CComLibApp::Instance();
}  // namespace
