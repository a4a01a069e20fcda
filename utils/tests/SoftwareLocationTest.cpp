// The software location and the following of links to files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "QvResultCode.h"
#include "ShellLink.h"
#include "TavrelSoftwareLocation.h"

namespace fs = std::filesystem;

namespace {

// These checks cover two calls that fill a caller's character buffer, one from the environment
// variable DRAVENOR_ROOT and one with the path a symbolic link leads to. On the failures tested,
// the first leaves the buffer as it was, while the second empties it. The tests change the process
// environment and the temporary directory, so they clear up behind them.
TEST(SoftwareLocation, UnsetLeavesTheBuffer) {
  unsetenv("DRAVENOR_ROOT");
  char buffer[16] = "untouched";
  EXPECT_EQ(TavrelSoftwareLocation(buffer, sizeof buffer), QV_RESULT_NOT_FOUND);
  EXPECT_STREQ(buffer, "untouched");
}

TEST(SoftwareLocation, ValueMustFitWithItsTerminator) {
  setenv("DRAVENOR_ROOT", "/opt/dnr10", 1);  // 10 characters
  char buffer[16] = "untouched";
  EXPECT_EQ(TavrelSoftwareLocation(buffer, 10), QV_RESULT_BUFFER_TOO_SMALL);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(TavrelSoftwareLocation(buffer, 0), QV_RESULT_BUFFER_TOO_SMALL);
  EXPECT_STREQ(buffer, "untouched");
  // Ten characters and the terminator need 11 bytes, so 11 is the smallest size that succeeds.
  EXPECT_EQ(TavrelSoftwareLocation(buffer, 11), 0u);
  EXPECT_STREQ(buffer, "/opt/dnr10");  // unchanged, no separator added
  unsetenv("DRAVENOR_ROOT");
}

TEST(ShellLink, OrdinaryFilesAreNoLinks) {
  // The process ID keeps test processes running at the same time out of one another's folder.
  fs::path folder = fs::temp_directory_path() / ("qv-link-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "real.xml") << "<r/>";
  fs::create_symlink(folder / "real.xml", folder / "link.xml");
  fs::create_symlink(folder / "gone.xml", folder / "dangling.xml");

  char target[260] = "x";
  EXPECT_LT(qv::utils::ResolveShellLink((folder / "real.xml").c_str(), target), 0);
  EXPECT_STREQ(target, "");
  EXPECT_LT(qv::utils::ResolveShellLink((folder / "missing.xml").c_str(), target), 0);
  EXPECT_LT(qv::utils::ResolveShellLink((folder / "dangling.xml").c_str(), target), 0);
  EXPECT_STREQ(target, "");
  EXPECT_GE(qv::utils::ResolveShellLink((folder / "link.xml").c_str(), target), 0);
  // canonical() also follows links in the temporary directory's own path.
  EXPECT_EQ(fs::path(target), fs::canonical(folder / "real.xml"));
  char tiny[4] = "x";
  EXPECT_LT(qv::utils::ResolveShellLink((folder / "link.xml").c_str(), tiny, sizeof tiny), 0);
  EXPECT_STREQ(tiny, "");
  fs::remove_all(folder);
}

}  // namespace
