/*
 * Gives each test case folders of its own and swaps the process-wide sources a case depends on:
 * application state, WINDIR, the current time and the stopwatch counter. SetUp runs the UiTest
 * part first and TearDown runs it last, with the clock, counter and WINDIR put back in between.
 */
#include "ServicesFixture.h"

#include <unistd.h>

#include <QLocale>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "AppState.h"
#include "log/WriteLog.h"
#include "neighbours/Neighbours.h"
#include "vb/VbDate.h"

namespace {
std::atomic<int> g_caseNumber{0};
}

void ServicesFixture::SetUp() {
  UiTest::SetUp();
  ResetAppState();
  root = std::filesystem::temp_directory_path() /
         ("tachyra-services-" + std::to_string(::getpid()) + "-" + std::to_string(g_caseNumber++));
  // Process numbers come round again, so a folder left by an earlier run is cleared before use.
  std::filesystem::remove_all(root);
  dataFolder = root / "data";
  windowsFolder = root / "windows";
  std::filesystem::create_directories(dataFolder);
  std::filesystem::create_directories(windowsFolder);
  if (const char* old = std::getenv("WINDIR")) {
    m_hadWindir = true;
    m_oldWindir = old;
  }
  ::setenv("WINDIR", windowsFolder.c_str(), 1);
  App().gstrDataPath = dataFolder.string();
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  vb::SetNowSource([] { return vb::DateSerial(2024, 12, 15) + vb::TimeSerial(7, 54, 0); });
  counterMicroseconds = 0;
  modWritelog::SetCounterSource([this] { return counterMicroseconds; }, 1000000);
  modWritelog::ElapsedTime(false);  // the stopwatch starts at counter 0
}

void ServicesFixture::TearDown() {
  // The counter source captures this fixture, so it has to go before the fixture is destroyed.
  modWritelog::SetCounterSource({}, 0);
  vb::SetNowSource({});
  InstallNeighbours({});
  if (m_hadWindir) {
    ::setenv("WINDIR", m_oldWindir.c_str(), 1);
  } else {
    ::unsetenv("WINDIR");
  }
  std::error_code ec;
  // Given ec, a removal that fails does not throw, and the resets below still run.
  std::filesystem::remove_all(root, ec);
  ResetAppState();
  UiTest::TearDown();
}

void ServicesFixture::SetElapsedSeconds(double seconds) {
  // Adding 0.5 before the cut rounds to the nearest microsecond for seconds of 0 or more.
  counterMicroseconds = static_cast<int64_t>(seconds * 1e6 + 0.5);
}

void ServicesFixture::WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ServicesFixture::ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
