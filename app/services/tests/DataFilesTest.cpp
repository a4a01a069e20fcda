/*
 * Checks how default data files are copied from the program folder into the user's data folder,
 * and the result codes of the copy itself. The fixture fills a program folder with one
 * recognisable text per default file and points App().gstrAppPath at it. The tests then call the
 * KGRAB functions and look at what lies in dataFolder afterwards. The rule behind them is that a
 * name already present in the data folder is left alone, even if it cannot be opened.
 */
#include <gtest/gtest.h>

#include "AppState.h"
#include "files/DataFiles.h"
#include "testing/ServicesFixture.h"

namespace {

class DataFilesTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    programFolder = root / "program";
    std::filesystem::create_directories(programFolder);
    App().gstrAppPath = programFolder.string();
    // The names start with a slash, so they are appended to the folder as text; the path operator
    // / would take them as absolute and drop the folder.
    for (const char* name : KGRAB::DefaultDataFiles)
      WriteFile(programFolder.string() + name, std::string("default") + name);
  }
  std::filesystem::path programFolder;
};

TEST_F(DataFilesTest, MissingFilesAreCopiedPresentOnesAreNotTouched) {
  WriteFile(dataFolder / "LANG.DAT", "mine");
  auto before = std::filesystem::last_write_time(dataFolder / "LANG.DAT");
  KGRAB::EnsureDataFiles();
  EXPECT_EQ(ReadFile(dataFolder / "LANG.DAT"), "mine");
  for (const char* name : KGRAB::DefaultDataFiles) {
    if (std::string(name) == "/LANG.DAT") continue;
    EXPECT_EQ(ReadFile(dataFolder.string() + name), std::string("default") + name);
  }
  std::map<std::string, std::filesystem::file_time_type> times;
  for (const char* name : KGRAB::DefaultDataFiles)
    times[name] = std::filesystem::last_write_time(dataFolder.string() + name);
  // With the sources changed, a second run that copied again would show up in both the file time
  // and the text.
  for (const char* name : KGRAB::DefaultDataFiles) WriteFile(programFolder.string() + name, "changed");
  KGRAB::EnsureDataFiles();
  for (const char* name : KGRAB::DefaultDataFiles) {
    EXPECT_EQ(std::filesystem::last_write_time(dataFolder.string() + name), times[name]) << name;
    EXPECT_NE(ReadFile(dataFolder.string() + name), "changed") << name;
  }
  EXPECT_EQ(std::filesystem::last_write_time(dataFolder / "LANG.DAT"), before);
  EXPECT_EQ(KGRAB::DefaultDataFiles.front(), std::string("/LANG.DAT"));
  EXPECT_EQ(KGRAB::DefaultDataFiles.back(), std::string("/hpxgb.ini"));
}

TEST_F(DataFilesTest, CopyResults) {
  std::string source = (root / "src.bin").string();
  std::string bytes;
  // The values run past 255 and wrap, so the bytes include 0 (i = 0), line feed (i = 38) and
  // carriage return (i = 75). A copy in text mode or one that stops at a zero byte would fail the
  // comparison.
  for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i * 7);
  WriteFile(source, bytes);
  EXPECT_EQ(KGRAB::CopyFileBinary(source, (dataFolder / "copy.bin").string()), 0);
  EXPECT_EQ(ReadFile(dataFolder / "copy.bin"), bytes);
  WriteFile(root / "empty", "");
  // An empty source still counts as a copy: the target that held 100 bytes must end up empty.
  EXPECT_EQ(KGRAB::CopyFileBinary((root / "empty").string(), (dataFolder / "copy.bin").string()), 0);
  EXPECT_EQ(ReadFile(dataFolder / "copy.bin"), "");
  // An empty source name returns 0 like a success, yet creates no target, so 0 alone does not
  // prove that a file was written.
  EXPECT_EQ(KGRAB::CopyFileBinary("", (dataFolder / "untouched").string()), 0);
  EXPECT_FALSE(std::filesystem::exists(dataFolder / "untouched"));
  EXPECT_EQ(KGRAB::CopyFileBinary((root / "missing").string(), (dataFolder / "x").string()), 53);
  EXPECT_EQ(KGRAB::CopyFileBinary(source, (root / "no-folder" / "x").string()), 1076);
  EXPECT_EQ(KGRAB::CopyDefaultDataFile("/not-shipped"), 53);
  EXPECT_FALSE(std::filesystem::exists(dataFolder / "not-shipped"));
}

TEST_F(DataFilesTest, CopyFailingMidwayLeavesNoPartialFile) {
  // A folder opens for reading but fails at the first read.
  std::filesystem::create_directories(root / "a-folder");
  WriteFile(dataFolder / "kept", "old");
  EXPECT_NE(KGRAB::CopyFileBinary((root / "a-folder").string(), (dataFolder / "kept").string()), 0);
  EXPECT_NE(KGRAB::CopyFileBinary((root / "a-folder").string(), (dataFolder / "new").string()), 0);
  EXPECT_EQ(ReadFile(dataFolder / "kept"), "old");
  EXPECT_FALSE(std::filesystem::exists(dataFolder / "new"));
  size_t entries = 0;
  // The comparison adds 1 for each name other than "kept", so a leftover under whatever name is
  // counted.
  for (auto& e : std::filesystem::directory_iterator(dataFolder)) entries += e.path().filename() != "kept";
  EXPECT_EQ(entries, 0u);  // no temporary file left behind
}

TEST_F(DataFilesTest, ExistingButUnreadableFileIsNeverReplaced) {
  // The link points to a file that does not exist. A test that follows links would report
  // Filter.ini as missing, and a copy written through the link would create "gone"; both are ruled
  // out below.
  std::filesystem::create_symlink(root / "gone", dataFolder / "Filter.ini");
  EXPECT_EQ(KGRAB::GetDataFileDate("/Filter.ini"), "");  // it cannot be opened
  KGRAB::EnsureDataFile("/Filter.ini");
  EXPECT_TRUE(std::filesystem::is_symlink(dataFolder / "Filter.ini"));
  EXPECT_FALSE(std::filesystem::exists(root / "gone"));
}

TEST_F(DataFilesTest, FileDates) {
  EXPECT_EQ(KGRAB::GetDataFileDate("/LANG.DAT"), "");
  WriteFile(dataFolder / "LANG.DAT", " 0 \r\n");
  EXPECT_NE(KGRAB::GetDataFileDate("/LANG.DAT"), "");
}

}  // namespace
