/*
 * Builds the one application object while the library loads. The function-local static also serves
 * a caller that asks for it earlier, during static initialisation.
 */
#include "CCamLibApp.h"

CCamLibApp::CCamLibApp(std::string helpFilePath)
    : LibraryApplication("Tavrel Camera Library", std::move(helpFilePath)) {}

CCamLibApp& CCamLibApp::Instance() {
  static CCamLibApp app = [] {
    CCamLibApp a(HelpFileOf(reinterpret_cast<const void*>(&CCamLibApp::Instance), "QvCamLib.hlp"));
    a.InitInstance();
    return a;
  }();
  return app;
}

namespace {
// Made when the library is loaded.
[[maybe_unused]] const CCamLibApp& g_theApp = CCamLibApp::Instance();
}  // namespace
