#pragma once

#include <gtest/gtest.h>

#include "UiTest.h"

#include <cstdint>
#include <filesystem>
#include <string>

// Test equipment: every case starts from a fresh application state in a
// folder of its own (data folder, Windows folder for the machine-wide ini
// files), with the locale pinned to en_US, the stopwatch on a counter the
// test moves and a fixed "now" (15 Dec 2024 07:54:00). Message boxes are
// answered by the scripted UI services: a box the test does not expect
// fails it.
class ServicesFixture : public qv::ui::testing::UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Moves the stopwatch's counter to `seconds` after its start.
  void SetElapsedSeconds(double seconds);

  // Writes bytes as they stand into a file.
  static void WriteFile(const std::filesystem::path& file, const std::string& bytes);
  static std::string ReadFile(const std::filesystem::path& file);

  std::filesystem::path root;
  std::filesystem::path dataFolder;
  std::filesystem::path windowsFolder;
  int64_t counterMicroseconds = 0;

 private:
  std::string m_oldWindir;
  bool m_hadWindir = false;
};
