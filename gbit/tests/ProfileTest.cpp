// The camera profile, HPXGB.INI and the address texts, on files written in
// a temporary folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "KgrabAddress.h"
#include "KgrabLibrary.h"
#include "KgrabProfile.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a new temporary folder. The program folder, WINDIR and the named ini file
// outlive a test, so TearDown puts all three back; otherwise the ini file tests would depend on
// the order they run in.
struct ProfileFiles : ::testing::Test {
  void SetUp() override {
    // Called only to fill the static before a test can change the program folder. If TearDown made
    // the first call, it would record the changed folder and "restore" that one.
    ProgramFolderAtLoad();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/hpxgbit-profile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    KgrabSetProgramFolder(ProgramFolderAtLoad());
    ::unsetenv("WINDIR");
    TheLibrary().SetNamedIniFile({});
    fs::remove_all(folder);
  }
  static fs::path ProgramFolderAtLoad() {
    static const fs::path atLoad = TheLibrary().programFolder;
    return atLoad;
  }
  // `name` may contain a subfolder, which is created first. Binary mode keeps the \r\n as given,
  // and the temporary stream closes at the end of its statement, so the file is complete when the
  // path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    fs::create_directories((folder / name).parent_path());
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  }
  // The profile read from a settings file holding `keys` in [cam/mode].
  int32_t Read(const std::string& keys, KgrabProfile& profile, const std::string& section = "cam/mode") {
    // The file's section is fixed; `section` only chooses what is looked up. Passing "other/mode"
    // therefore asks for a section the file lacks.
    const std::string file = Write("x.cam", "[cam/mode]\r\n" + keys);
    KgrabProfile scratch = KgrabBuiltInProfile();
    // The caller's profile starts from the built-in values too, so what a test sees afterwards
    // comes from this one read.
    profile = KgrabBuiltInProfile();
    return KgrabReadProfile(profile, scratch, file, section);
  }
  fs::path folder;
};

TEST_F(ProfileFiles, AMissingSectionLeavesTheBuiltInProfile) {
  KgrabProfile p;
  ASSERT_EQ(Read("Linelen=640\r\n", p, "other/mode"), 0);
  EXPECT_STREQ(p.Profilename, "Testmode");
  EXPECT_EQ(p.Linelen, 100);
  EXPECT_EQ(p.Numlin, 100);
  EXPECT_EQ(KgrabFrameSize(p), 10000u);
  EXPECT_EQ(p.CamMode, 81);
  EXPECT_EQ(p.Whitelevel, 10);
  EXPECT_EQ(p.Blacklevel, 250);
  EXPECT_EQ(p.Timeout, 5000);
  EXPECT_EQ(p.TimeoutTrigger, 5000);
  EXPECT_EQ(p.Baudrate, 9600);
  EXPECT_EQ(p.Gain, -1);
  EXPECT_EQ(p.Clamp, -1);
  EXPECT_EQ(p.ReqFrame, 0);
  EXPECT_EQ(p.LtFactorBlue, 1.0);
}

TEST_F(ProfileFiles, EachKindReadsByItsRule) {
  KgrabProfile p;
  // One key for each outcome: a 0 or empty text that keeps the value, a 0 that is stored, and
  // plain values. "0,5" stops at the comma in the C locale and so gives 0.0, not 0.5.
  ASSERT_EQ(Read("Linelen=0\r\nNumlin=48\r\nGain=0\r\nDigsel=7\r\nLtFactor=2.5\r\nLtFactorRed=\r\n"
                 "LtFactorGreen=0,5\r\nProfilename=fast\r\n",
                 p),
            0);
  EXPECT_EQ(p.Linelen, 100) << "kind 0: a 0 read keeps the value";
  EXPECT_EQ(p.Numlin, 48);
  EXPECT_EQ(p.Gain, 0) << "kind 1: a 0 read is stored";
  EXPECT_EQ(p.Digsel, 7);
  EXPECT_EQ(p.LtFactor, 2.5);
  EXPECT_EQ(p.LtFactorRed, 1.0) << "kind 2: an empty text keeps the value";
  EXPECT_EQ(p.LtFactorGreen, 0.0) << "a real in the C locale";
  EXPECT_STREQ(p.Profilename, "fast");
}

TEST_F(ProfileFiles, TextsAreCutToEightyCharacters) {
  // The file the first 80 characters name exists; the 90-character name is
  // cut to it.
  const std::string prefix = (folder / "c").string();
  // Fills the path to exactly 80 characters: "/tmp/hpxgbit-profile-XXXXXX/c" has 29, so 51 n's
  // follow. The subtraction is unsigned, so a prefix longer than 80 would wrap.
  const std::string name80 = prefix + std::string(80 - prefix.size(), 'n');
  std::ofstream(name80) << ":v";
  KgrabProfile p;
  // The text in the file has 90 characters and no file has that full name, so a result of 0 shows
  // that the existence check uses the text after the cut.
  ASSERT_EQ(Read("Camstring=" + name80 + "0123456789\r\n", p), 0);
  EXPECT_EQ(std::string(p.Camstring), name80);
}

TEST_F(ProfileFiles, NamedFilesMustExist) {
  KgrabProfile p;
  p.Linelen = 1;
  const std::string cam = Write("CamString.TXT", ":v");
  EXPECT_EQ(Read("Camstring=" + (folder / "camstring.txt").string() + "\r\n", p), 0) << "any case";
  // The profile keeps the spelling of the settings file, not the spelling "CamString.TXT" found on
  // disk.
  EXPECT_EQ(std::string(p.Camstring), (folder / "camstring.txt").string());
  EXPECT_EQ(Read("GrabberConfData=" + (folder / "none.dat").string() + "\r\n", p), -1);
  EXPECT_EQ(p.Linelen, 100) << "the record's profile stays as it was";
  fs::create_directory(folder / "dir");
  p.Linelen = 1;
  // The valid Linelen=8 in the same section must not get through: one bad file name makes the
  // whole read fail and the profile stays at 100.
  EXPECT_EQ(Read("Camstring=" + (folder / "dir").string() + "\r\nLinelen=8\r\n", p), -1) << "a folder is no file";
  EXPECT_EQ(p.Linelen, 100);
  // The settings file itself: either separator, any case; a missing one
  // gives -1 with the built-in profile.
  Write("sub/Cam.Ini", "[cam/mode]\r\nLinelen=32\r\n");
  KgrabProfile scratch = KgrabBuiltInProfile();
  std::string stored = (folder / "sub").string() + "\\CAM.INI";
  EXPECT_EQ(KgrabReadProfile(p, scratch, stored, "cam/mode"), 0);
  EXPECT_EQ(p.Linelen, 32);
  // A new scratch profile for each call, so the Linelen of 32 from the read before cannot show up
  // in this result.
  scratch = KgrabBuiltInProfile();
  p.Linelen = 1;
  EXPECT_EQ(KgrabReadProfile(p, scratch, (folder / "none.cam").string(), "cam/mode"), -1);
  EXPECT_EQ(p.Linelen, 100);
  scratch = KgrabBuiltInProfile();
  EXPECT_EQ(KgrabReadProfile(p, scratch, (folder / "sub").string(), "cam/mode"), -1);
}

TEST_F(ProfileFiles, TheFrameSizeOfLinesOutsideTheirRangeIsZero) {
  KgrabProfile p = KgrabBuiltInProfile();
  struct Case {
    int32_t linelen, numlin, begin, end;
    uint32_t size;
  };
  // Black lines are subtracted as bytes: 640 x 480 = 307200, less 2 and 3, gives 307195. The
  // factors are checked singly, since -100 x -100 would look like a good 10000. 65535 x 65535
  // still fits in 32 unsigned bits. In the last case 100 + 4294967294 does not fit and would wrap
  // to 98, so the result has to be 0.
  const Case cases[] = {
      {100, 100, 0, 0, 10000},    {640, 480, 2, 3, 307195},   {0, 100, 0, 0, 0},         {65536, 1, 0, 0, 0},
      {-100, -100, 0, 0, 0},      {65535, 65535, 0, 0, 4294836225u}, {10, 10, 100, 0, 0}, {10, 10, 0, 101, 0},
      {10, 10, -2147483647, -2147483647, 0},
  };
  for (const Case& c : cases) {
    p.Linelen = c.linelen;
    p.Numlin = c.numlin;
    p.BlacklinesBegin = c.begin;
    p.BlacklinesEnd = c.end;
    EXPECT_EQ(KgrabFrameSize(p), c.size) << c.linelen << " x " << c.numlin << " - " << c.begin << " - " << c.end;
  }
}

TEST_F(ProfileFiles, TheIniFileOfTheProgramFolderGoesFirst) {
  fs::create_directory(folder / "program");
  fs::create_directory(folder / "windows");
  KgrabSetProgramFolder(folder / "program");
  ::setenv("WINDIR", (folder / "windows").c_str(), 1);
  // With no ini file in either folder the result is an empty path.
  EXPECT_EQ(KgrabLocateIniFile(), fs::path());
  // The files appear from the lowest rank to the highest, so each new one has to win over those
  // already there.
  Write("windows/hpxgb.ini", "");
  EXPECT_EQ(KgrabLocateIniFile(), folder / "windows" / "hpxgb.ini");
  Write("program/HPXGB.INI", "");
  EXPECT_EQ(KgrabLocateIniFile(), folder / "program" / "HPXGB.INI");
  // A file the open text named goes before both.
  TheLibrary().SetNamedIniFile(Write("data/hpxgb.ini", ""));
  EXPECT_EQ(KgrabLocateIniFile(), folder / "data" / "hpxgb.ini");
}

TEST_F(ProfileFiles, CameraRelOfADeviceNumber) {
  const std::string ini = Write("HPXGB.INI",
                                "[CAMERA_REL]\r\nAdapterMAC=02-00-00-00-00-01\r\nCameraMAC05=00-50-C2-10-00-05\r\n"
                                "CameraIP05=192.168.2.5\r\nCameraIP-1=10.0.0.1\r\nCameraIP00=192.168.200.200.99\r\n");
  KgrabCameraRelEntry e;
  // The number becomes two digits in the key, so device 5 reads CameraMAC05 and CameraIP05.
  // AdapterMAC has no number and serves all devices.
  e.device = 5;
  ASSERT_EQ(KgrabReadCameraRel(ini, e), 0);
  EXPECT_EQ(e.cameraMac, "00-50-C2-10-00-05");
  EXPECT_EQ(e.cameraIp, "192.168.2.5");
  EXPECT_EQ(e.adapterMac, "02-00-00-00-00-01");
  e = KgrabCameraRelEntry{};
  ASSERT_EQ(KgrabReadCameraRel(ini, e), 0);
  EXPECT_EQ(e.cameraIp, "10.0.0.1") << "device -1 before any open";
  // A missing key gives an empty text and the call still returns 0.
  EXPECT_EQ(e.cameraMac, "");
  e.device = 0;
  ASSERT_EQ(KgrabReadCameraRel(ini, e), 0);
  EXPECT_EQ(e.cameraIp, "192.168.200.200") << "at most 15 characters";
  // An empty path, which is what KgrabLocateIniFile gives when it finds nothing, is refused with
  // -125.
  EXPECT_EQ(KgrabReadCameraRel(fs::path(), e), -125);
}

TEST_F(ProfileFiles, TorvikParams) {
  KgrabNetworkSettings s = KgrabDefaultNetworkSettings();
  // Set before the read, because the ini file below has neither key and both values must come
  // through unchanged.
  s.RequestTimeOut = s.AnswerTimeOut = 1234;  // the profile's Timeout
  KgrabUartState serial = KgrabDefaultSerialTemplate();
  EXPECT_EQ(serial.timeout, 1000u);
  EXPECT_EQ(serial.comDelay, 500u);
  EXPECT_EQ(serial.baudRate, 19200u);
  const std::string ini = Write("HPXGB.INI", "[TORVIK_PARAMS]\r\nPacketSize=8128\r\nTabQuantity=0\r\nBaudrate=57600\r\n");
  KgrabReadTorvikParams(ini, s, serial);
  EXPECT_EQ(s.InterPacketDelay, 100u);
  EXPECT_EQ(s.PacketSize, 8128u);
  EXPECT_EQ(s.RequestTimeOut, 1234u);
  EXPECT_EQ(s.AnswerTimeOut, 1234u);
  EXPECT_EQ(s.PacketTimeOut, 0u);
  EXPECT_EQ(s.FirstPacketTimeOut, 0u);
  EXPECT_EQ(s.TabQuantity, 0u) << "kind 1 stores a 0";
  EXPECT_EQ(serial.baudRate, 57600u);
  EXPECT_EQ(serial.comDelay, 500u);
  // The template is not reset: a missing or 0 Baudrate keeps the rate, a
  // ComDelay of 0 sends all bytes at once.
  KgrabReadTorvikParams(Write("HPXGB.INI", "[TORVIK_PARAMS]\r\nBaudrate=0\r\nComDelay=0\r\n"), s, serial);
  EXPECT_EQ(serial.baudRate, 57600u);
  // ComDelay takes the 0 that Baudrate ignored in the same read.
  EXPECT_EQ(serial.comDelay, 0u);
}

TEST(KgrabAddress, MacTexts) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Valid means six groups of one or two hex digits with dashes between them. Colons, a missing
  // group or a group of three digits are refused.
  const Case cases[] = {
      {"00-50-C2-10-00-01", true},  {"0-50-c2-10-0-1", true},    {"00:50:C2:10:00:01", false},
      {"", false},                  {"00-50-C2-10-00", false},   {"000-50-C2-10-00-01", false},
      {"zz-50-C2-10-00-01", false}, {"FF-FF-FF-FF-FF-FF", true},
  };
  for (const Case& c : cases) EXPECT_EQ(KgrabIsValidMac(c.text), c.valid) << c.text;
  // The result is 0 for equal addresses, so it must not be used as a truth value. The comparison
  // is looser than the validity check: it also takes colons, either case and dropped leading
  // zeros.
  EXPECT_EQ(KgrabMacEqual("00-50-C2-10-00-01", "00:50:c2:10:00:01"), 0);
  EXPECT_EQ(KgrabMacEqual("00-50-C2-10-00-01", "0-50-C2-10-0-1"), 0);
  EXPECT_NE(KgrabMacEqual("00-50-C2-10-00-01", "00-50-C2-10-00-02"), 0);
}

TEST(KgrabAddress, DottedTextsAndSubnets) {
  uint32_t a = 0;
  ASSERT_TRUE(KgrabParseAddress("192.168.2.2", a));
  // The first part lands in the highest byte: 192 is C0, 168 is A8, then 02 and 02.
  EXPECT_EQ(a, 0xC0A80202u);
  EXPECT_FALSE(KgrabParseAddress("192.168.2", a));
  EXPECT_FALSE(KgrabParseAddress("", a));
  EXPECT_EQ(KgrabAddressText(0x7F000005u), "127.0.0.5");
  EXPECT_TRUE(KgrabSameSubnet(0x7F000005u, 0x7F0000FEu, 0xFFFFFF00u));
  EXPECT_FALSE(KgrabSameSubnet(0x7F000105u, 0x7F000005u, 0xFFFFFF00u));
  EXPECT_EQ(KgrabWithoutBrackets("[127.0.0.5]"), "127.0.0.5");
  EXPECT_EQ(KgrabWithoutBrackets(""), "");
  EXPECT_EQ(KgrabWithoutBrackets("["), "");
}

}  // namespace
