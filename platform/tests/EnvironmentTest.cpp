/*
 * Checks how stored Windows paths, composed path texts and file names in another case become Linux
 * paths, and what counts as a read-only file. The path cases need no files, since their results
 * follow from the text and HomeFolder(). The file cases work in the temporary folder under names
 * with the process id, so that parallel runs don't collide.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "Environment.h"
#include "FileMode.h"

namespace fs = std::filesystem;
using namespace qv::platform;

TEST(Environment, StoredPathsTakeEitherSeparatorAndDriveRootsBecomeHome) {
  EXPECT_EQ(FromStoredPath("a\\b/c.ini"), fs::path("a/b/c.ini"));
  EXPECT_EQ(FromStoredPath("C:\\"), HomeFolder());
  EXPECT_EQ(FromStoredPath("D:\\data\\x.rec"), HomeFolder() / "data/x.rec");
}

TEST(Environment, LocalPathTurnsComposedWindowsTextsIntoLinuxPaths) {
  const std::string home = HomeFolder().string();
  struct Case {
    std::string text;
    std::string path;
  } cases[] = {
      {"" + std::string("/srv/rec"), "/srv/rec"},
      {"C:" + std::string("\\rec"), home + "/rec"},
      {"D:\\rec", home + "/rec"},
      {"C:\\m_bilder", home + "/m_bilder"},
      {"c:\\", home},
      {"C:", ""},                           // the empty drive
      {"C:" + std::string("/srv/rec"), "/srv/rec"},  // the fallback drive before a Linux folder
      {"C:\\" + std::string("/srv/rec"), "/srv/rec"},
      {"C:\\\\data\\\\\\\\x", home + "/data/x"},
      {"\\data\\rec\\", "/data/rec"},
      {"/srv//data/", "/srv/data"},
      {"/", "/"},
      {"take.rec", "take.rec"},
  };
  // Compared as strings, because fs::path equality ignores doubled separators and would accept
  // "/srv//data" for "/srv/data".
  for (const Case& c : cases) EXPECT_EQ(LocalPath(c.text).string(), c.path) << c.text;
}

TEST(Environment, FileNamesAreFoundWithoutCase) {
  fs::path dir = fs::temp_directory_path() / ("qv-env-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "HPXGB.INI") << "x";
  EXPECT_EQ(FindWithoutCase(dir, "hpxgb.ini"), dir / "HPXGB.INI");
  EXPECT_EQ(FindWithoutCase(dir, "HPXGB.INI"), dir / "HPXGB.INI");
  // Without a match the name comes back in the caller's spelling.
  EXPECT_EQ(FindWithoutCase(dir, "missing.ini"), dir / "missing.ini");
  fs::remove_all(dir);
}

TEST(FileMode, ReadOnlyIsTheModeBitsNotAccess) {
  fs::path file = fs::temp_directory_path() / ("qv-ro-" + std::to_string(::getpid()));
  std::ofstream(file) << "x";
  EXPECT_FALSE(IsReadOnlyFile(file));
  // Root could still write this file, so a test by access would give another answer there than the
  // mode bits do.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_TRUE(IsReadOnlyFile(file));
  EXPECT_FALSE(IsReadOnlyFile(file.string() + ".none"));
  fs::remove(file);
}
