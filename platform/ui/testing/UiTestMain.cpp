// The main of every window test: the QApplication on the offscreen platform
// (unless QT_QPA_PLATFORM names another, or the offscreen platform with
// options of its own), so that the tests, and listing
// them at build time, need no display. The offscreen screen is the smallest
// screen the program is used on, 1024 x 768 pixels, so that the windows the
// tests show and photograph fit on it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "UiApplication.h"

namespace {

// The offscreen platform with one screen of 1024 x 768 described in a file
// of the process's own; empty when it cannot be written.
std::string SmallScreenPlatform() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path folder = runtime != nullptr && *runtime != 0 ? runtime : "/tmp";
  const std::filesystem::path file = folder / ("qv-ui-test-screen-" + std::to_string(::getpid()) + ".json");
  std::ofstream out(file, std::ios::trunc);
  out << R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,)"
      << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  if (!out) return {};
  return "offscreen:configfile=" + file.string();
}

}  // namespace

int main(int argc, char** argv) {
  std::string screenFile;
  const char* named = std::getenv("QT_QPA_PLATFORM");
  const bool unnamed = named == nullptr;
  if (unnamed || std::string(named) == "offscreen") {
    const std::string platform = SmallScreenPlatform();
    ::setenv("QT_QPA_PLATFORM", platform.empty() ? "offscreen" : platform.c_str(), 1);
    if (!platform.empty()) screenFile = platform.substr(platform.find('=') + 1);
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    if (!screenFile.empty()) {
      // A program the test starts (this one again, in a namespace of its
      // own) describes its screen itself.
      if (unnamed) {
        ::unsetenv("QT_QPA_PLATFORM");
      } else {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      }
      std::filesystem::remove(screenFile);
    }
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  // Qt's pooled painting threads end before the process does, so that the
  // leak check at exit sees none of their thread data left behind.
  qv::ui::AwaitPooledThreadsEnd(10000);
  return result;
}
