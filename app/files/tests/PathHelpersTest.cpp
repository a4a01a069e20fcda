/*
 * Pins down how paths are split and cleaned for both Windows and Linux spellings, with tables or
 * single calls that compare text and touch no disk.
 */
#include <gtest/gtest.h>

#include "save/PathHelpers.h"

using namespace DeclaretionsMod;

// Blanks around the path are trimmed and case is ignored. An extension passed in is cut in
// addition to the built-in ones, so .bmp goes even when .rec is passed.
TEST(PathHelpers, FileExtensionPartCutsOnlyKnownFourCharacterExtensions) {
  struct Case {
    std::string path, extension, expected;
  } cases[] = {
      {"  C:\\x\\take.REC ", "", "C:\\x\\take"},
      {"C:\\x\\take.jpeg", "", "C:\\x\\take.jpeg"},
      {"C:\\x\\take.bmp", ".rec", "C:\\x\\take"},
      {"C:\\x\\take.avi", "", "C:\\x\\take.avi"},
      {"C:\\x\\take.avi", ".AVI", "C:\\x\\take"},
      {"/srv/data/take.rec", "", "/srv/data/take"},
      {"take", "", "take"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileExtensionPart(c.path, c.extension), c.expected) << c.path;
}

// The last part is dropped only if it ends in a known extension. In \v1.2\x a dot stands fourth
// from the end, yet nothing is cut.
TEST(PathHelpers, DirectoryPartOfFilesAndFolders) {
  struct Case {
    std::string path, expected;
  } cases[] = {
      {"C:\\data\\take.rec", "\\data"},
      {"C:\\take.rec", "\\"},
      {"C:\\data\\", "\\data"},
      {"C:\\", "\\"},
      {"C:\\v1.2\\x", "\\v1.2\\x"},
      {"/srv/data/take.rec", "/srv/data"},
      {"/take.BMP", "/"},
      {"/srv/data/", "/srv/data"},
      {"/srv/data", "/srv/data"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDirectoryPart(c.path), c.expected) << c.path;
}

TEST(PathHelpers, DriveNameAndSeparators) {
  EXPECT_EQ(RemoveDoubleBackslash("C:\\\\data\\\\\\\\x"), "C:\\data\\x");
  EXPECT_EQ(RemoveDoubleBackslash("/srv//data///x"), "/srv/data/x");
  EXPECT_EQ(RemoveDoubleBackslash("C:\\/srv/x"), "C:\\/srv/x");  // a drive before a Linux folder stays apart
  EXPECT_EQ(GetDrivePart("E:\\rec\\day1", "C:"), "E:");
  // A Linux path's drive is the root, whatever the fallback.
  EXPECT_EQ(GetDrivePart("/srv/rec", "C:"), "/");
  EXPECT_EQ(GetDrivePart("/srv/rec", ""), "/");
  EXPECT_EQ(GetDrivePart("/", ""), "/");
  // Without a drive letter or leading slash the fallback is used, here empty.
  EXPECT_EQ(GetDrivePart("rec\\day1", ""), "");
  EXPECT_EQ(GetFileNamePart("C:\\data\\img00007.bmp"), "img00007.bmp");
  EXPECT_EQ(GetFileNamePart("/data/img00007.bmp"), "img00007.bmp");
  EXPECT_EQ(GetFileNamePart("take.rec"), "take.rec");
  EXPECT_EQ(StripLeadingBackslash("\\frames"), "frames");
  EXPECT_EQ(StripLeadingBackslash("/frames"), "frames");
  EXPECT_EQ(StripLeadingBackslash("frames"), "frames");
  EXPECT_EQ(StripLeadingBackslash(""), "");
}
