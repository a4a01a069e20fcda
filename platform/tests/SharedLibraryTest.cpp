/*
 * Checks how Windows library names become shared object names and paths, and how a SharedLibrary
 * behaves when nothing could be loaded. No real library is opened.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "Environment.h"
#include "SharedLibrary.h"

namespace fs = std::filesystem;
using namespace qv::platform;

TEST(SharedLibrary, WindowsLibraryNamesMapToSharedObjects) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"HpxGBit.DLL", "libHpxGBit.so"},
      {"clser.dll", "libclser.so"},
      {"KGRABD32.Dll", "libKGRABD32.so"},
      {"DnrMutex", "libDnrMutex.so"},
      {"libclseremu.so", "libclseremu.so"},
      {"serial.v2", "serial.v2"},
      {"/opt/x/HpxGBit.DLL", "/opt/x/libHpxGBit.so"},
      {"sub.d/Name", "sub.d/libName.so"},
      {"", ""},
      {"/opt/x/", "/opt/x/"},
  };
  // Only the last path part is changed, so the dot in "sub.d" is no extension. Another extension,
  // as in "serial.v2", leaves the name alone.
  for (const auto& c : cases) EXPECT_EQ(SharedLibraryFileName(c.name), c.file) << c.name;
}

TEST(SharedLibrary, ANameWithAFolderStaysThereAndABareOneMissingBesideTheProgramIsLeftToTheLoader) {
  fs::path dir = fs::temp_directory_path() / ("qv-lib-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "libClSer.so") << "x";
  // The file on disk decides the spelling if one matches without case; otherwise the mapped name
  // is kept.
  EXPECT_EQ(SharedLibraryPath((dir / "clser.dll").string()), (dir / "libClSer.so").string());
  EXPECT_EQ(SharedLibraryPath((dir / "other.dll").string()), (dir / "libother.so").string());
  EXPECT_EQ(SharedLibraryPath("NotBesideThisProgram.dll"), "libNotBesideThisProgram.so");
  fs::remove_all(dir);
}

TEST(SharedLibrary, AMissingLibraryLeavesNothingOpen) {
  SharedLibrary library;
  EXPECT_FALSE(library.Open("NotBesideThisProgram.dll"));
  EXPECT_FALSE(library.IsOpen());
  EXPECT_EQ(library.Symbol("x"), nullptr);
  // Close reports false when there was nothing to close.
  EXPECT_FALSE(library.Close());
}
