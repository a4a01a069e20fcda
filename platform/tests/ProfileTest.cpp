/*
 * Checks reading, writing, deleting and listing of ini file entries, and the user settings built
 * on them. Cases put exact bytes into a file, call the profile functions and compare either the
 * returned value or the whole file, so that line ends, blanks and untouched lines count as well.
 * No open profile is kept between calls: the functions take the file path, and the file on disk is
 * the only state they are seen to share.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Profile.h"
#include "UserSettings.h"

namespace fs = std::filesystem;
using namespace qv::platform;

namespace {

// Gives a case its own empty folder, with Put and Get as raw access that bypasses the profile
// functions under test.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep parallel runs and neighbouring cases apart.
    dir_ = fs::temp_directory_path() / ("qv-profile-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that crashed may have left a folder with the same process id, and its files would
    // spoil the cases that expect none.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path File(const std::string& name = "test.ini") const { return dir_ / name; }
  void Put(const std::string& bytes, const std::string& name = "test.ini") const {
    // Opening truncates, so a second Put replaces the file. The string's length counts, so NUL
    // bytes are written too.
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name = "test.ini") const {
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheDefaultCutToTheBuffer) {
  EXPECT_EQ(ReadProfileString(File(), "S", "k", "fallback"), "fallback");
  Put("[S]\r\nk=v\r\n");
  EXPECT_EQ(ReadProfileString(File(), "T", "k", "d"), "d");
  EXPECT_EQ(ReadProfileString(File(), "S", "other", "d"), "d");
  // The length includes the terminating NUL, as for a C buffer: 4 leaves room for "abc", and 0
  // gives an empty text even though the key exists.
  EXPECT_EQ(ReadProfileString(File(), "S", "other", "abcdef", 4), "abc");
  EXPECT_EQ(ReadProfileString(File(), "S", "k", "d", 0), "");
}

TEST_F(ProfileTest, NamesMatchWithoutCaseBlanksAndQuotesGoAndTheFirstDuplicateCounts) {
  // Blanks around section names, keys and values are dropped first, then one matching pair of
  // quotes, so blanks inside quotes stay. The lone quote of Half has no partner and is kept.
  // AdapterMAC appears twice here and once more in a repeated section; the first one wins.
  Put("; comment=1\r\n[ Camera_Rel ]\r\n  AdapterMAC =  00-11-22 \r\nQuoted=\"  x y \"\r\nSingle='a'\r\n"
      "Half=\"open\r\nadaptermac=second\r\n[camera_rel]\r\nAdapterMAC=third\r\n");
  EXPECT_EQ(ReadProfileString(File(), "CAMERA_REL", "adaptermac", ""), "00-11-22");
  EXPECT_EQ(ReadProfileString(File(), "camera_rel", "QUOTED", ""), "  x y ");
  EXPECT_EQ(ReadProfileString(File(), "camera_rel", "single", ""), "a");
  EXPECT_EQ(ReadProfileString(File(), "camera_rel", "half", ""), "\"open");
  EXPECT_EQ(ReadProfileString(File(), "camera_rel", "; comment", "none"), "none");
}

TEST_F(ProfileTest, ValuesAreCutToTheCallersLength) {
  Put("[S]\nk=ABCDEFGHIJ\n");
  EXPECT_EQ(ReadProfileString(File(), "S", "k", "", 5), "ABCD");
  // Ten characters and the NUL fit exactly into 11.
  EXPECT_EQ(ReadProfileString(File(), "S", "k", "", 11), "ABCDEFGHIJ");
}

// A grabber ini file with NUL bytes in it (as a crash can leave one): a value
// ends at its first NUL, so a MAC address of NUL bytes reads as none.
TEST_F(ProfileTest, AValueEndsAtItsFirstNulByte) {
  using namespace std::string_literals;
  // The s suffix at the end makes this a std::string with its full length; a plain literal would
  // be cut at the first NUL.
  Put("[CAMERA_REL]\r\nAdapterMAC=\0\0\0\0\0\0\0\0\r\nCameraMAC00=00-50-C2-10-00-01\0\0\0\r\n"
      "CameraIP00= \0 10.1.2.3\r\nTimeout=\0 12\r\n"s);
  EXPECT_EQ(ReadProfileString(File(), "CAMERA_REL", "AdapterMAC", "none"), "");
  EXPECT_EQ(ReadProfileString(File(), "CAMERA_REL", "CameraMAC00", "none"), "00-50-C2-10-00-01");
  EXPECT_EQ(ReadProfileString(File(), "CAMERA_REL", "CameraIP00", "none"), "");
  // The key exists with an empty value, which reads as 0; the default 5 is for a missing key.
  EXPECT_EQ(ReadProfileInt(File(), "CAMERA_REL", "Timeout", 5), 0);
}

TEST_F(ProfileTest, IntegersReadLikeTheProfileFunctions) {
  // Reading stops at the first character that doesn't fit, so "12abc" gives 12 and "abc" gives 0.
  // Only the absent key g gets the default 99.
  Put("[N]\na=42\nb= -7 \nc=0x1F\nd=12abc\ne=abc\nf=\n");
  const std::pair<const char*, int32_t> cases[] = {{"a", 42}, {"b", -7}, {"c", 31}, {"d", 12},
                                                   {"e", 0},  {"f", 0},  {"g", 99}};
  for (auto [key, expected] : cases) EXPECT_EQ(ReadProfileInt(File(), "N", key, 99), expected) << key;
}

TEST_F(ProfileTest, WriteReplacesInPlaceAndKeepsEveryOtherLineByteForByte) {
  Put("; settings\r\n\r\n[A]\r\nx = 1\r\n  y=old value  \r\n\r\n[B]\r\nz=3");
  ASSERT_TRUE(WriteProfileString(File(), "a", "Y", "new"));
  // The changed line loses its indent and trailing blanks but keeps the file's spelling of the
  // key, y and not Y.
  EXPECT_EQ(Get(), "; settings\r\n\r\n[A]\r\nx = 1\r\ny=new\r\n\r\n[B]\r\nz=3");
  // A new key goes behind the last key of its section, before the blank line that sets off the
  // next one.
  ASSERT_TRUE(WriteProfileString(File(), "A", "w", "4"));
  EXPECT_EQ(Get(), "; settings\r\n\r\n[A]\r\nx = 1\r\ny=new\r\nw=4\r\n\r\n[B]\r\nz=3");
  // The file ends without a line break here, so z=3 must get one first or the new key would run
  // into its value.
  ASSERT_TRUE(WriteProfileString(File(), "B", "q", "5"));
  EXPECT_EQ(Get(), "; settings\r\n\r\n[A]\r\nx = 1\r\ny=new\r\nw=4\r\n\r\n[B]\r\nz=3\r\nq=5\r\n");
}

// A value is written as it is given, with its blanks (a fixed-width text
// keeps its width in the file); reading strips them as before.
TEST_F(ProfileTest, AValueIsWrittenWithItsBlanksAndReadWithout) {
  ASSERT_TRUE(WriteProfileString(File(), "A", "type", "QX755 "));
  ASSERT_TRUE(WriteProfileString(File(), "A", "info", "  two  words  "));
  EXPECT_EQ(Get(), "[A]\r\ntype=QX755 \r\ninfo=  two  words  \r\n");
  EXPECT_EQ(ReadProfileString(File(), "a", "TYPE", "", 64), "QX755");
  EXPECT_EQ(ReadProfileString(File(), "a", "info", "", 64), "two  words");
}

TEST_F(ProfileTest, WriteCreatesFileAndSectionWithTheFilesLineEnds) {
  ASSERT_TRUE(WriteProfileString(File(), "CAMERA_REL", "CameraMAC00", "00-50-C2-00-00-01"));
  EXPECT_EQ(Get(), "[CAMERA_REL]\r\nCameraMAC00=00-50-C2-00-00-01\r\n");
  // An existing file keeps its bare LF line ends; CRLF is for a file made new.
  Put("[A]\nx=1\n", "lf.ini");
  ASSERT_TRUE(WriteProfileString(File("lf.ini"), "B", "y", "2"));
  EXPECT_EQ(Get("lf.ini"), "[A]\nx=1\n[B]\ny=2\n");
}

TEST_F(ProfileTest, DeleteAndEnumerate) {
  Put("[A]\nx=1\ny=2\n[B]\nz=3\n[C]\n");
  EXPECT_EQ(ProfileSections(File()), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(ProfileKeys(File(), "a"), (std::vector<std::string>{"x", "y"}));
  ASSERT_TRUE(DeleteProfileKey(File(), "A", "X"));
  // Removing a key that isn't there counts as success, since the wanted state is reached.
  ASSERT_TRUE(DeleteProfileKey(File(), "A", "absent"));
  ASSERT_TRUE(DeleteProfileSection(File(), "b"));
  EXPECT_EQ(Get(), "[A]\ny=2\n[C]\n");
  EXPECT_TRUE(ProfileKeys(File(), "missing").empty());
}

TEST_F(ProfileTest, RemovingFromAMissingFileMakesNoFile) {
  EXPECT_TRUE(DeleteProfileKey(File("absent.ini"), "A", "x"));
  EXPECT_TRUE(DeleteProfileSection(File("absent.ini"), "A"));
  EXPECT_FALSE(fs::exists(File("absent.ini")));
  // Nor does a removal that finds nothing touch an existing file.
  Put("[A]\r\nx=1");
  // The time shows a rewrite even if the bytes come out the same.
  const auto before = fs::last_write_time(File());
  EXPECT_TRUE(DeleteProfileKey(File(), "A", "y"));
  EXPECT_TRUE(DeleteProfileSection(File(), "B"));
  EXPECT_EQ(Get(), "[A]\r\nx=1");
  EXPECT_EQ(fs::last_write_time(File()), before);
}

TEST_F(ProfileTest, TextIsWindows1252OnDiskAndUtf8InMemory) {
  // The literals are split before "e" because it is a hex digit and would be read as part of the
  // escape.
  ASSERT_TRUE(WriteProfileString(File(), "Text",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e",
                                 "\xE2\x82\xAC 5"));
  EXPECT_EQ(Get(),
            "[Text]\r\nGr\xFC\xDF"
            "e=\x80 5\r\n");
  // The key differs from the stored one only in the case of its ASCII letters; the umlaut is the
  // same in both.
  EXPECT_EQ(ReadProfileString(File(), "text",
                              "GR\xC3\xBC\xC3\x9F"
                              "E",
                              ""),
            "\xE2\x82\xAC 5");
}

TEST_F(ProfileTest, LineBreaksInAValueCannotStartAKeyOrSection) {
  // CR and LF each become one blank, so "\r\n" leaves two. Names are not repaired like this: a key
  // or section that would break the line format is refused.
  ASSERT_TRUE(WriteProfileString(File(), "S", "name", "cam\r\n[Evil]\nx=1"));
  EXPECT_EQ(ProfileSections(File()), std::vector<std::string>{"S"});
  EXPECT_EQ(ReadProfileString(File(), "S", "name", ""), "cam  [Evil] x=1");
  EXPECT_FALSE(WriteProfileString(File(), "S", "a=b", "v"));
  EXPECT_FALSE(WriteProfileString(File(), "S", "a\nb", "v"));
  EXPECT_FALSE(WriteProfileString(File(), "S", "[T]", "v"));
  EXPECT_FALSE(WriteProfileString(File(), "S]x", "k", "v"));
  EXPECT_FALSE(WriteProfileString(File(), "S", "", "v"));
}

TEST_F(ProfileTest, FileNamesMatchWithoutCaseAndReadOnlyFilesAreNotWritten) {
  Put("[TORVIK_PARAMS]\nPacketSize=8000\n", "HPXGB.INI");
  EXPECT_EQ(ReadProfileInt(File("hpxgb.ini"), "torvik_params", "packetsize", 0), 8000);
  ASSERT_TRUE(WriteProfileString(File("hpxgb.ini"), "TORVIK_PARAMS", "PacketSize", "1500"));
  EXPECT_EQ(Get("HPXGB.INI"), "[TORVIK_PARAMS]\nPacketSize=1500\n");
  // Holds if no second file appeared, or if the file system ignores case and both names lead to
  // the same file.
  EXPECT_FALSE(fs::exists(File("hpxgb.ini")) && !fs::equivalent(File("hpxgb.ini"), File("HPXGB.INI")));
  fs::permissions(File("HPXGB.INI"), fs::perms::owner_read);
  EXPECT_FALSE(WriteProfileString(File("HPXGB.INI"), "TORVIK_PARAMS", "PacketSize", "9000"));
  EXPECT_EQ(ReadProfileInt(File("HPXGB.INI"), "TORVIK_PARAMS", "PacketSize", 0), 1500);
}

TEST_F(ProfileTest, UserSettingsLiveUnderTheMakersFolder) {
  ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  UserSettings settings("Maker", "Tool");
  EXPECT_EQ(settings.File(), dir_ / "Maker" / "Tool.ini");
  EXPECT_EQ(settings.ReadInt("Finder", "Detect Pos X", -1), -1);
  ASSERT_TRUE(settings.WriteInt("Finder", "Detect Pos X", 120));
  EXPECT_EQ(settings.ReadInt("finder", "detect pos x", -1), 120);
  // Slashes become underscores, so "../up" is one folder name and can't lead out of the settings
  // folder.
  EXPECT_EQ(UserSettings("../up", "a/b").File(), dir_ / ".._up" / "a_b.ini");
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
