/*
 * The tests feed section headers, parameter lines or whole files to CamSettingsReader and check
 * what arrives in the global state behind App(): the parameter array, the index of sets, the type
 * names and the counts. GetCamTyp begins a set and GetCamPar then fills the newest one, so a test
 * that calls GetCamPar directly has to begin a set first. ReadSettings runs both over a file, and
 * UseDefaultCamParSet writes one. Because the state is global, tests that repeat a case or read a
 * file back call ResetAppState in between.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "AppState.h"
#include "frames/FrameRanges.h"
#include "params/CamParRecords.h"
#include "settings/CamSettingsReader.h"
#include "testing/ServicesFixture.h"
#include "vb/VbError.h"

namespace {

class CamSettingsReaderTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    AppState& app = App();
    // The pieces from which the reader builds its message boxes, together with the file name and
    // the header line. The box texts expected below depend on them.
    app.gaLangText[0][5] = "Second camera type in ";
    app.gaLangText[0][6] = ", line: ";
    app.gaLangText[0][7] = "Too many scan modes in ";
    file = (dataFolder / "CORVA.CAM").string();
  }

  // One section begun, as the reader has it inside a file.
  void BeginSet(const std::string& header = "[test/755x]") {
    // With no type known yet, a header of any name counts as the first type and not as a second
    // one. The set count is left alone, so the new set is appended.
    App().gintCamTypeCount = 0;
    ASSERT_EQ(CamSettingsReader::GetCamTyp(header), CamSettingsReader::NEW_SET);
  }

  std::string file;
};

// Set 2 is filled with other values first to tell two kinds of row apart: one with a default is
// overwritten (the frame rate goes from 5 to 1001), while one without keeps what it held (ROT_3000
// stays 7).
TEST_F(CamSettingsReaderTest, NewSetTakesTheDefaultsAndKeepsTheOtherCells) {
  AppState& app = App();
  app.gaCamPar(2, CP_ROT_3000) = 7;
  app.gaCamPar(2, CP_FrameRate) = 5;
  CamSettingsReader::InitgaCamPar(2);
  EXPECT_EQ(app.gaCamPar(2, CP_FrameRate), 1001);
  EXPECT_EQ(app.gaCamPar(2, CP_ROT_3000), 7);
  EXPECT_DOUBLE_EQ(app.gaCamPar(2, CP_ActSensorFreq), 69.768);
  EXPECT_DOUBLE_EQ(app.gaCamPar(2, CP_LimitSensorFrqKestra4), 91.2);
  EXPECT_EQ(app.gaCamPar(2, CP_PhotoEnabled), 2);
  EXPECT_EQ(app.gaCamPar(2, CP_UserDefined), 1);
  EXPECT_EQ(app.gaCamPar(2, CP_Sequence_Count), 0);
  EXPECT_EQ(app.gaCamPar.Text(2), "755x");
}

TEST_F(CamSettingsReaderTest, SectionHeaders) {
  AppState& app = App();
  app.gintCamTypeCount = 0;
  EXPECT_EQ(CamSettingsReader::GetCamTyp("[abc]"), CamSettingsReader::NEW_SET);
  EXPECT_EQ(app.gaCamTypeNames[0], "abc");
  EXPECT_EQ(app.gaCamPar.Text(0), "");
  // The first "]" ends the header and the first "/" before it splits type from mode, so the rest
  // of the line has no effect and the mode is "m".
  EXPECT_EQ(CamSettingsReader::GetCamTyp("[abc/m]x/y]"), CamSettingsReader::NEW_SET);
  EXPECT_EQ(app.gaCamPar.Text(1), "m");
  EXPECT_EQ(CamSettingsReader::GetCamTyp("[abc]/x"), CamSettingsReader::NEW_SET);  // "/" past "]": no split
  EXPECT_EQ(app.gaCamPar.Text(2), "");
  // Column 0 of the index row counts the sets, and column n holds the number of the n-th set.
  // Three headers gave sets 0, 1 and 2, so column 3 holds 2.
  EXPECT_EQ(app.gaCamParSetIndex[0][0], 3);
  EXPECT_EQ(app.gaCamParSetIndex[0][3], 2);
  EXPECT_EQ(app.gCamParSetCount, 3);
  // A header has its "[" as the very first character and a "]" after it. Each of these lines
  // misses one of the two.
  for (const char* line : {"abc]", " [abc]", "[abc", "", "x=[y]"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(CamSettingsReader::GetCamTyp(line), CamSettingsReader::NO_SECTION_HEADER);
  }
  EXPECT_EQ(CamSettingsReader::GetCamTyp("[ABC/m]"), CamSettingsReader::SECOND_CAMERA_TYPE);  // case counts
  EXPECT_EQ(app.gCamParSetCount, 3);
}

struct LineCase {
  const char* line;
  CamParIndex row;
  double value;
};

TEST_F(CamSettingsReaderTest, ParameterLines) {
  // A line whose key does not match leaves the row at its default, so " FRAMERATE=500" shows 1001:
  // case is ignored, but a space before or after the key counts. A number is read as far as it
  // goes, hence 12 from "12abc" and 5 from "5=6". Hex follows Basic's integer sizes: four digits
  // are a signed 16-bit value, so 0xFFFF is -1, while 0x10000 needs 32 bits and is 65536.
  const LineCase cases[] = {
      {"FRAMERATE=500", CP_FrameRate, 500},
      {" FRAMERATE=500", CP_FrameRate, 1001},
      {"FrameRate =500", CP_FrameRate, 1001},
      {"LineLen=0x280", CP_LineLen, 640},
      {"LineLen=0X280", CP_LineLen, 640},
      {"LineLen=&H280", CP_LineLen, 640},
      {"LineLen= 0x280", CP_LineLen, 0},  // the hex prefix only at the value's start
      {"NumLin=12abc", CP_NumLin, 12},
      {"NumLin=", CP_NumLin, 0},
      {"NumLin=0xFFFF", CP_NumLin, -1},
      {"NumLin=0x10000", CP_NumLin, 65536},
      {"NumLin=0x123456789", CP_NumLin, 512},  // cannot be converted: no effect
      {"TotalGain=1.25", CP_TotalGain, 1.25},
      {"slope COUNT=3", CP_slope_count, 3},
      {"slopecount=3", CP_slope_count, 0},
      {"Sequence-Count=4", CP_Sequence_Count, 4},
      {"BlackLevel=5=6", CP_BlackLevel, 5},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    BeginSet();
    // An unconvertible value may raise an error. It is swallowed here because the check below
    // still has to show that the row kept its default.
    try {
      CamSettingsReader::GetCamPar(c.line, false);
    } catch (const vb::VbError&) {
    }
    EXPECT_DOUBLE_EQ(App().gaCamPar(App().gCamParSetCount - 1, c.row), c.value);
    // Brings the set count back and drops the stored values, so no line sees what the one before
    // it wrote.
    ResetAppState();
  }
}

TEST_F(CamSettingsReaderTest, TextLinesAndSkippedSequenceKeys) {
  AppState& app = App();
  BeginSet("[test/mode]");
  // An empty text does not erase the mode name taken from the header.
  CamSettingsReader::GetCamPar("Text=", false);
  EXPECT_EQ(app.gaCamPar.Text(0), "mode");
  CamSettingsReader::GetCamPar("text=renamed", false);
  EXPECT_EQ(app.gaCamPar.Text(0), "renamed");
  // The hex prefix is rewritten to Basic's form before the key is looked at, so it shows up even
  // in a text value.
  CamSettingsReader::GetCamPar("Text=0x12", false);
  EXPECT_EQ(app.gaCamPar.Text(0), "&H12");

  app.gaCamPar(0, CP_Sequence_Count) = 7;
  app.gaCamPar(0, CP_Frames_before_relative) = 8;
  // The flag makes the reader pass over the two sequence keys and nothing else: both rows keep 7
  // and 8, while the frame rate between the same calls is taken. The same lines with false are
  // stored.
  CamSettingsReader::GetCamPar("Sequence-Count=1", true);
  CamSettingsReader::GetCamPar("Frames before relative=2", true);
  CamSettingsReader::GetCamPar("FrameRate=3", true);
  EXPECT_EQ(app.gaCamPar(0, CP_Sequence_Count), 7);
  EXPECT_EQ(app.gaCamPar(0, CP_Frames_before_relative), 8);
  EXPECT_EQ(app.gaCamPar(0, CP_FrameRate), 3);
  CamSettingsReader::GetCamPar("Sequence-Count=1", false);
  CamSettingsReader::GetCamPar("Frames before relative=2", false);
  EXPECT_EQ(app.gaCamPar(0, CP_Sequence_Count), 1);
  EXPECT_EQ(app.gaCamPar(0, CP_Frames_before_relative), 2);
}

TEST_F(CamSettingsReaderTest, FiveSectionsOfOneTypeGiveFourSets) {
  WriteFile(file,
            "[a/m1]\r\nFrameRate=1\r\n[a/m2]\r\nFrameRate=2\r\n[a/m3]\r\nFrameRate=3\r\n[a/m4]\r\nFrameRate=4\r\n"
            "FrameRate=44\r\n[a/m5]\r\nFrameRate=5\r\n");
  ExpectBox(QString::fromStdString("Too many scan modes in " + file + ", line: [a/m5]"), 1);
  // A scan mode left from earlier settings, which reading a file must put back to 0.
  App().gCamParScanMode = 2;
  // A fifth mode is reported in a box, yet the result is still 0 and the four sets read so far
  // stay usable.
  EXPECT_EQ(CamSettingsReader::ReadSettings(file), 0);
  AppState& app = App();
  EXPECT_EQ(app.gCamParSetCount, 4);
  EXPECT_EQ(app.gaCamParSetIndex[0][0], 4);
  EXPECT_EQ(app.gCamParScanMode, 0);
  EXPECT_EQ(app.gCamParCamTyp, 0);
  EXPECT_EQ(KGRAB::GetCamParSetBase(), 0);
  // The scan mode counts from 0 and the index columns from 1, so mode 3 looks in column 4 and
  // finds set 3. GetCamParRecord below is given 4 for that same set.
  app.gCamParScanMode = 3;
  const int16_t fourth = KGRAB::GetCamParSetBase();
  EXPECT_EQ(fourth, 3);
  EXPECT_EQ(app.gaCamPar(fourth, CP_FrameRate), 44);  // the later line wins
  EXPECT_EQ(app.gaCamPar.Text(fourth), "m4");
  CamParRecord record;
  KGRAB::GetCamParRecord(record, 0, 4);  // the setup dialog's records reach it too
  EXPECT_EQ(record.lngFrameRate, 44);
}

TEST_F(CamSettingsReaderTest, ASecondTypeStopsTheReading) {
  // The first line comes before any header and is dropped, so set 0 gets its frame rate of 1 from
  // its own section. Everything after [b/y] is left unread: the width stays at the default 640 and
  // set 1 is never begun.
  WriteFile(file, "FrameRate=9\n[a/x]\nFrameRate=1\n[b/y]\nFrameRate=2\nLineLen=3\n");
  ExpectBox(QString::fromStdString("Second camera type in " + file + ", line: [b/y]"), 1);
  EXPECT_EQ(CamSettingsReader::ReadSettings(file), 0);
  AppState& app = App();
  EXPECT_EQ(app.gCamParSetCount, 1);
  EXPECT_EQ(app.gintCamTypeCount, 1);
  EXPECT_EQ(app.gaCamTypeNames[0], "a");
  EXPECT_EQ(app.gaCamPar(0, CP_FrameRate), 1);
  EXPECT_EQ(app.gaCamPar(0, CP_LineLen), 640);
  EXPECT_EQ(app.gaCamPar(1, CP_LineLen), 0);
}

TEST_F(CamSettingsReaderTest, AFileWithoutHeaderPutsTheCountsBack) {
  AppState& app = App();
  app.gintCamTypeCount = 1;
  app.gCamParSetCount = 2;
  // Two sets are already loaded: column 0 is the count, and columns 1 and 2 name sets 1 and 0. A
  // file without a usable header must leave this row and both counts as they were.
  app.gaCamParSetIndex[0] = {2, 1, 0, 0, 0};
  app.gaCamPar(0, CP_ActPixelFreq) = 33;
  app.gaCamPar(1, CP_FrameRate) = 77;
  app.gCamParScanMode = 1;
  WriteFile(file, "FrameRate=500\r\n[no end\r\n; [x]\r\n");
  EXPECT_EQ(CamSettingsReader::ReadSettings(file), -1);
  EXPECT_EQ(app.gintCamTypeCount, 1);
  EXPECT_EQ(app.gCamParSetCount, 2);
  EXPECT_EQ(app.gaCamParSetIndex[0][0], 2);
  EXPECT_EQ(app.gaCamParSetIndex[0][1], 1);
  // Not everything is put back: the pixel frequency of set 0 is cleared and the scan mode is 0
  // even though no set was read.
  EXPECT_EQ(app.gaCamPar(0, CP_ActPixelFreq), 0);
  EXPECT_EQ(app.gaCamPar(1, CP_FrameRate), 77);
  EXPECT_EQ(app.gCamParScanMode, 0);

  std::string binary(4096, '\0');
  // 37 is odd, so i * 37 + 11 runs through all 256 byte values, sixteen times in 4096 bytes. "["
  // is replaced by 0, which leaves no character that could begin a header.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 37 + 11) % 256 == '[' ? 0 : (i * 37 + 11) % 256);
  WriteFile(file, binary);
  EXPECT_EQ(CamSettingsReader::ReadSettings(file), -1);
  EXPECT_EQ(app.gCamParSetCount, 2);
}

TEST_F(CamSettingsReaderTest, AFileThatCannotBeReadGivesItsErrorNumber) {
  AppState& app = App();
  app.gintCamTypeCount = 1;
  app.gCamParSetCount = 1;
  app.gaCamParSetIndex[0] = {1, 0, 0, 0, 0};
  app.gaCamPar(0, CP_ActPixelFreq) = 33;
  app.gaCamPar(0, CP_FrameRate) = 12;
  // The results are Basic's error numbers: 53 is file not found, 75 a path or file access error
  // and 70 permission denied.
  EXPECT_EQ(CamSettingsReader::ReadSettings((dataFolder / "missing.cam").string()), 53);
  EXPECT_EQ(CamSettingsReader::ReadSettings(dataFolder.string()), 75);
  // Root reads a file whatever its permission bits say, so the last case would not fail for that
  // user.
  if (::geteuid() != 0) {
    WriteFile(file, "[a/b]\n");
    std::filesystem::permissions(file, std::filesystem::perms::none);
    EXPECT_EQ(CamSettingsReader::ReadSettings(file), 70);
  }
  EXPECT_EQ(app.gaCamPar(0, CP_ActPixelFreq), 0);
  EXPECT_EQ(app.gaCamPar(0, CP_FrameRate), 12);
  EXPECT_EQ(app.gCamParSetCount, 1);
  EXPECT_EQ(app.gaCamParSetIndex[0][0], 1);
}

TEST_F(CamSettingsReaderTest, LinesOfAnyLength) {
  // Names of 100000 characters and 70000 blanks before a number show that a line is not cut at
  // some buffer size, and that blanks before a decimal value are skipped.
  std::string longName(100000, 'n');
  WriteFile(file, "[" + longName + "/m]\nText=" + longName + "\nFrameRate=" + std::string(70000, ' ') + "5\n");
  EXPECT_EQ(CamSettingsReader::ReadSettings(file), 0);
  EXPECT_EQ(App().gaCamTypeNames[0], longName);
  EXPECT_EQ(App().gaCamPar.Text(0), longName);
  EXPECT_EQ(App().gaCamPar(0, CP_FrameRate), 5);
}

// The file as an outside reader sees it: Python's ini parser, keys in order.
std::string PythonView(const std::string& path) {
  // Raw parsing leaves "%" alone, "=" as the sole delimiter keeps ":" inside keys and values, and
  // the identity optionxform keeps the case of the keys, which the parser would otherwise turn to
  // lower case. Should python3 not start, the result is an empty string and the comparison fails.
  std::string command =
      "python3 -c \"import configparser,sys\n"
      "p=configparser.RawConfigParser(delimiters=('=',),strict=False)\n"
      "p.optionxform=str\n"
      "p.read(sys.argv[1],encoding='cp1252')\n"
      "[print('['+s+']') or [print(k+'='+v) for k,v in p.items(s)] for s in p.sections()]\" '" +
      path + "'";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

TEST_F(CamSettingsReaderTest, TheDefaultSetIsWrittenAndReadBack) {
  // The file exists but is empty, so whatever is found in it later was written by
  // UseDefaultCamParSet.
  WriteFile(file, "");
  CamSettingsReader::UseDefaultCamParSet(file);
  AppState& app = App();
  EXPECT_EQ(app.gaCamTypeNames[0], "test");
  EXPECT_EQ(app.gintCamTypeCount, 1);
  EXPECT_EQ(app.gCamParSetCount, 1);
  EXPECT_EQ(app.gaCamParSetIndex[0][0], 1);
  EXPECT_EQ(app.gaCamParSetIndex[0][1], 0);

  // Names, order and number format are all compared, so a new row, a changed default or a moved
  // line has to be entered here as well. The text row comes last.
  const std::string expected =
      "[test/755x]\n"
      "FrameRate=1001\nLineLen=640\nNumLin=512\nFrameLeft=320\nFrameTop=256\nActSensorFreq=69.768\n"
      "ROT_3000=0\nFOT_3000=0\nActPixelFreq=0\nPixelFreq755X=0\nPixelFreq48XX=0\nPixelFreqKestra4=0\n"
      "PixelFreqKestra5=0\nMaxSensorFreqKestra3=0\nMaxSensorFreqKestra4=0\nMaxSensorFreqKestra5=0\n"
      "LimitSensorFrqKestra4=91.2\nPhoto=511\nUseMaxShutter=0\nPhotoLow=100\nUseLowLight=0\nBlackLevel=20\n"
      "TotalGain=1\nslope count=0\nslope value=0\nSyncInEdge=0\nTriggerEdge=0\nARMActiveEdge=0\n"
      "SyncInEnabled=0\nArmOutSelected=0\nExternal trigger disabled=0\nIRIG-B enabled=0\n"
      "Burst Trigger Value=0\nFrames per Trigger=0\nGlintra active=0\nGlintra left=0\nGlintra width=0\n"
      "Glintra top=0\nGlintra height=0\nGlintra treshold=0\nGlintra release condition number=0\n"
      "Glintra triggerline visible=0\nenable FPN correction=0\nenable bad pixel correction=0\n"
      "enable ADC offset table=0\nenable exchange columns=0\nshutterline correction offset=0\n"
      "FPN multiplier for vymar=0\nVideodatenbreite=64\nSequence-Count=0\nMaxLineLen=640\nMaxNumLin=512\n"
      "MinLineLen=20\nMinNumLin=1\nCenter region of interest=1\nFixed Frame Geometry=1\nPhotoEnabled=2\n"
      "Frames before relative=0\nFixFrameRateMaxY=0\nMaxFixFrameRate=0\nQKxxxxProfile=5\nUserDefined=1\n"
      "Text=755x\n";
  EXPECT_EQ(PythonView(file), expected);

  // Copied before the reset wipes the array. What is compared afterwards can then have come only
  // from the file, and a row that is not written or not read back shows up by its index.
  std::array<double, CP_Text> before{};
  for (int p = 0; p < CP_Text; ++p) before[p] = app.gaCamPar(0, p);
  ResetAppState();
  // The data path belongs to the state just reset and is set again before the file is read.
  App().gstrDataPath = dataFolder.string();
  ASSERT_EQ(CamSettingsReader::ReadSettings(file), 0);
  for (int p = 0; p < CP_Text; ++p) {
    SCOPED_TRACE(p);
    EXPECT_DOUBLE_EQ(App().gaCamPar(0, p), before[p]);
  }
  EXPECT_EQ(App().gaCamPar.Text(0), "755x");
  EXPECT_EQ(App().gaCamTypeNames[0], "test");
}

}  // namespace
