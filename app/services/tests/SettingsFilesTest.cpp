/*
 * Checks the camera settings files and the record settings file by what ends up on disk. OneSet
 * fills the parameter tables in App(), WriteSettings turns them into one section per type and set
 * text, and RewritesOf counts how often the file was replaced. The record settings go through a
 * fake camera, from which they are saved and into which they are loaded. Refused writes are
 * provoked by putting a plain file where a folder is needed.
 */
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

#include "AppState.h"
#include "ini/IniFile.h"
#include "params/RecordSettingsFile.h"
#include "params/SettingsFile.h"
#include "testing/FakeNeighbours.h"
#include "testing/ServicesFixture.h"

namespace {

using SettingsFilesTest = ServicesFixture;

// One set of type "test" with text "755x" in column 0, a few values set.
void OneSet() {
  // The text "755x" is not set here: the tests rely on column 0 of gaCamPar already holding it.
  AppState& app = App();
  app.gaCamTypeNames = {"test", ""};
  app.gintCamTypeCount = 1;
  // The first number is how many sets the type has, and the columns of gaCamPar follow. Here it is
  // one set, in column 0.
  app.gaCamParSetIndex[0] = {1, 0, 0, 0};
  app.gaCamPar(0, CP_FrameRate) = 1000;
  app.gaCamPar(0, CP_LineLen) = 1280;
  // The values cover the number forms of the file: a whole number, a fraction, a negative number,
  // and 0.25, which is written as .25 without its leading zero.
  app.gaCamPar(0, CP_TotalGain) = 1.5;
  app.gaCamPar(0, CP_FrameLeft) = -3;
  app.gaCamPar(0, CP_Glintra_treshold) = 0.25;
}

TEST_F(SettingsFilesTest, WritesTheSetAsTheHandWrittenFile) {
  OneSet();
  std::string file = (dataFolder / "CORVA.CAM").string();
  ASSERT_EQ(KGRAB::WriteSettings(file), 0);
  // The whole text is compared, so key order, key spelling and the CRLF line ends all count. Keys
  // that OneSet leaves alone are still written, as 0, and the set's text comes last.
  std::string expected =
      "[test/755x]\r\n"
      "FrameRate=1000\r\nLineLen=1280\r\nNumLin=0\r\nFrameLeft=-3\r\nFrameTop=0\r\nActSensorFreq=0\r\n"
      "ROT_3000=0\r\nFOT_3000=0\r\nActPixelFreq=0\r\nPixelFreq755X=0\r\nPixelFreq48XX=0\r\n"
      "PixelFreqKestra4=0\r\nPixelFreqKestra5=0\r\nMaxSensorFreqKestra3=0\r\nMaxSensorFreqKestra4=0\r\n"
      "MaxSensorFreqKestra5=0\r\nLimitSensorFrqKestra4=0\r\nPhoto=0\r\nUseMaxShutter=0\r\nPhotoLow=0\r\n"
      "UseLowLight=0\r\nBlackLevel=0\r\nTotalGain=1.5\r\nslope count=0\r\nslope value=0\r\nSyncInEdge=0\r\n"
      "TriggerEdge=0\r\nARMActiveEdge=0\r\nSyncInEnabled=0\r\nArmOutSelected=0\r\n"
      "External trigger disabled=0\r\nIRIG-B enabled=0\r\nBurst Trigger Value=0\r\nFrames per Trigger=0\r\n"
      "Glintra active=0\r\nGlintra left=0\r\nGlintra width=0\r\nGlintra top=0\r\nGlintra height=0\r\n"
      "Glintra treshold=.25\r\nGlintra release condition number=0\r\nGlintra triggerline visible=0\r\n"
      "enable FPN correction=0\r\nenable bad pixel correction=0\r\nenable ADC offset table=0\r\n"
      "enable exchange columns=0\r\nshutterline correction offset=0\r\nFPN multiplier for vymar=0\r\n"
      "Videodatenbreite=0\r\nSequence-Count=0\r\nMaxLineLen=0\r\nMaxNumLin=0\r\nMinLineLen=0\r\n"
      "MinNumLin=0\r\nCenter region of interest=0\r\nFixed Frame Geometry=0\r\nPhotoEnabled=0\r\n"
      "Frames before relative=0\r\nFixFrameRateMaxY=0\r\nMaxFixFrameRate=0\r\nQKxxxxProfile=0\r\n"
      "UserDefined=0\r\nText=755x\r\n";
  EXPECT_EQ(ReadFile(file), expected);
}

// The writes of a file as the folder's watch sees them: each rewrite puts
// a new file under the name (a rename onto it).
int RewritesOf(int watch, const std::string& name) {
  // Reading takes the events off the queue, so each call counts only the rewrites since the
  // previous one. The watch must be non-blocking: the read that finds the queue empty then fails
  // and ends the loop instead of waiting.
  int count = 0;
  // The events are read in place through a cast pointer, so the buffer needs the alignment of the
  // event structure.
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t got = read(watch, buffer, sizeof buffer);
    if (got <= 0) return count;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Only a rename onto the name counts. A file written in place would raise IN_CLOSE_WRITE
      // alone and give 0. The name is padded with nulls, and comparing it as a C string stops at
      // the first one.
      if ((event->mask & IN_MOVED_TO) && event->len > 0 && name == event->name) ++count;
      // Events vary in length: the fixed header is followed by len bytes of name, padding
      // included.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

TEST_F(SettingsFilesTest, ASetIsWrittenInOneRewriteAndNotAgainWhenUnchanged) {
  OneSet();
  const std::filesystem::path file = dataFolder / "CORVA.CAM";
  // The file already holds part of the set, so the write has to merge into an existing section. It
  // is made before the watch starts and so is not counted.
  WriteFile(file, "[test/755x]\r\nFrameRate=1000\r\n");
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, dataFolder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
  ASSERT_EQ(KGRAB::WriteSettings(file.string()), 0);
  // Counting here also empties the queue; otherwise this rewrite would show up in the next check.
  const int first = RewritesOf(watch, "CORVA.CAM");
  EXPECT_EQ(first, 1) << "the set's keys in one rewrite, not one per key";
  ASSERT_EQ(KGRAB::WriteSettings(file.string()), 0);
  EXPECT_EQ(RewritesOf(watch, "CORVA.CAM"), 0) << "unchanged: not written again";
  // One changed value is enough for a new rewrite, again a single one.
  App().gaCamPar(0, CP_FrameRate) = 2000;
  ASSERT_EQ(KGRAB::WriteSettings(file.string()), 0);
  EXPECT_EQ(RewritesOf(watch, "CORVA.CAM"), 1);
  EXPECT_NE(ReadFile(file).find("FrameRate=2000\r\n"), std::string::npos);
  close(watch);
}

TEST_F(SettingsFilesTest, TwoTypesAndSharedSections) {
  OneSet();
  AppState& app = App();
  app.gaCamTypeNames = {"test", "other"};
  app.gintCamTypeCount = 2;                // rows 0 and 1 only: nothing past the table is read
  app.gaCamParSetIndex[0] = {2, 0, 1, 0};  // two sets with one text share a section
  // One set, in column 2, whose text becomes "x2" below; this gives the section [other/x2].
  app.gaCamParSetIndex[1] = {1, 2, 0, 0};
  // Column 1 is the second set of type "test". It is written after column 0 under the same section
  // name, so its 2000 replaces the 1000.
  app.gaCamPar(1, CP_FrameRate) = 2000;
  app.gaCamPar.SetText(2, "x2");
  std::string file = (dataFolder / "two.cam").string();
  ASSERT_EQ(KGRAB::WriteSettings(file), 0);
  std::string content = ReadFile(file);
  // The first and the last match are at the same place, so the section header is not repeated.
  EXPECT_EQ(content.find("[test/755x]"), content.rfind("[test/755x]"));
  EXPECT_NE(content.find("FrameRate=2000"), std::string::npos);  // the later set's values win
  EXPECT_EQ(content.find("FrameRate=1000"), std::string::npos);
  EXPECT_NE(content.find("[other/x2]"), std::string::npos);
}

// vb::Str would turn 1e15 into " 1E+15" and 0.00001 into " 1E-05". SettingsNumberText writes out
// all digits, puts no blank in front, and drops the zero before the point.
TEST_F(SettingsFilesTest, NumbersNeverTakeExponentForm) {
  EXPECT_EQ(KGRAB::SettingsNumberText(1.5), "1.5");
  EXPECT_EQ(KGRAB::SettingsNumberText(-3), "-3");
  EXPECT_EQ(KGRAB::SettingsNumberText(1e15), "1000000000000000");
  EXPECT_EQ(KGRAB::SettingsNumberText(0.00001), ".00001");
  EXPECT_EQ(KGRAB::SettingsNumberText(-2.5e-6), "-.0000025");
}

TEST_F(SettingsFilesTest, RefusedWriteStopsWithItsErrorNumber) {
  OneSet();
  // With a plain file as the parent, the write cannot succeed; the caller learns of it by a result
  // other than 0, besides the box.
  WriteFile(root / "plain", "x");
  const std::string file = (root / "plain" / "x.cam").string();
  ExpectBox(QString::fromStdString("Not a directory while writing " + file), 1);
  EXPECT_NE(KGRAB::WriteSettings(file), 0);
}

TEST_F(SettingsFilesTest, OpenTextNamesFileSectionAndGrabberIni) {
  OneSet();
  App().gstrCamFile = (dataFolder / "CORVA.CAM").string();
  // Three parts joined by semicolons: the settings file, the section of the current set, and
  // hpxgb.ini in the data folder.
  EXPECT_EQ(KGRAB::GetGrabberOpenString(), App().gstrCamFile + ";test/755x;" + dataFolder.string() + "/hpxgb.ini");
  // The section name is built from the column's text at the time of the call, so a renamed set is
  // found under its new name at once.
  App().gaCamPar.SetText(0, "new");
  EXPECT_EQ(KGRAB::GetSettingsSection(0, 0), "test/new");
}

TEST_F(SettingsFilesTest, RecordSettingsFileByteForByte) {
  FakeNeighbours fakes;
  App().gintRecordingMode = 1;
  fakes.camera.SetTrailerCount(500);
  fakes.camera.SetFramesBeforeTrigger(100);
  KGRAB::SaveRecordSettingsFile();
  // Each item is a quoted label with a blank after the colon, a comma, the number and CRLF. The
  // blank belongs to the label, and the reader insists on it.
  EXPECT_EQ(ReadFile(dataFolder / "PaRecSer.DAT"),
            "\"Recording mode: \",1\r\n\"frames after trigger: \",500\r\n\"frames before trigger: \",100\r\n");
  // The values are wiped first, so that those checked below can only have come from the file.
  App().gintRecordingMode = 0;
  fakes.camera.SetTrailerCount(0);
  fakes.camera.SetFramesBeforeTrigger(0);
  KGRAB::LoadRecordSettingsFile();
  EXPECT_EQ(App().gintRecordingMode, 1);
  EXPECT_EQ(fakes.camera.TrailerCount(), 500);
  EXPECT_EQ(fakes.camera.FramesBeforeTrigger(), 100);
}

// A data folder that cannot be written: one box names the first settings
// file and the reason; the other files of the folder and the next writes are
// logged only, until a write in the folder succeeds again.
TEST_F(SettingsFilesTest, AFolderThatCannotBeWrittenIsReportedOnceForAllItsFiles) {
  FakeNeighbours fakes;
  const std::filesystem::path folder = root / "plain";
  WriteFile(folder, "x");
  App().gstrDataPath = folder.string();
  // The log goes to the folder that can be written, so that the refusals of the other folder can
  // be read back from it.
  App().gstrLogFile = (dataFolder / "qktest.log").string();
  const std::string record = (folder / "PaRecSer.DAT").string();
  // One box covers three refused writes: the same file twice and then AutoSave.ini beside it.
  ExpectBox(QString::fromStdString("Not a directory while writing " + record), 1);
  KGRAB::SaveRecordSettingsFile();
  KGRAB::SaveRecordSettingsFile();
  EXPECT_FALSE(IniFile::WriteIniString("S", "K", "v", (folder / "AutoSave.ini").string()));
  EXPECT_EQ(ui.Boxes().size(), 1u);
  const std::string log = ReadFile(App().gstrLogFile);
  EXPECT_NE(log.find("could not write " + record + " (Not a directory)"), std::string::npos);
  EXPECT_NE(log.find("AutoSave.ini (Not a directory)"), std::string::npos);
  // The folder is made: the file is written, and its next failure is told.
  std::filesystem::remove(folder);
  std::filesystem::create_directory(folder);
  KGRAB::SaveRecordSettingsFile();
  // The first 20 characters are the quoted label (18), the comma and the digit 0.
  EXPECT_EQ(ReadFile(record).substr(0, 20), "\"Recording mode: \",0");
  std::filesystem::remove_all(folder);
  WriteFile(folder, "x");
  ExpectBox(QString::fromStdString("Not a directory while writing " + record), 1);
  KGRAB::SaveRecordSettingsFile();
  EXPECT_EQ(ui.Boxes().size(), 2u);
}

TEST_F(SettingsFilesTest, RecordSettingsFileReaderRules) {
  FakeNeighbours fakes;
  // Before each case the mode is 7 and the camera has 11 and 22, so a column still showing its
  // start value means that the item was not taken over. For example, 65539 is 65536 + 3 and leaves
  // 3 in 16 bits, a count of -5 ends up as 0, and of two equal labels the later one wins.
  struct Case {
    const char* content;
    int16_t mode;
    int32_t after, before;
  } cases[] = {
      {"\"frames before trigger: \",-5\r\n", 7, 11, 0},
      {"\"Recording mode: \",3\r\n", 3, 11, 22},
      {"\"Recording mode:\",3\r\n\"frames after trigger: \",9\r\n", 7, 9, 22},    // no blank: skipped
      {"\"Recording mode: \",65539\r\n", 3, 11, 22},                              // low 16 bits
      {"\"frames after trigger: \",x\r\n\"Recording mode: \",2\r\n", 7, 11, 22},  // stops at the bad item
      {"Recording mode: ,4\r\nframes: ,5\r\n\"frames after trigger: \",8\r\n", 7, 8,
       22},  // bare texts lose their blanks
      {"\"frames after trigger: \",5\r\n\"frames after trigger: \",6\r\n", 7, 6, 22},
  };
  for (const Case& c : cases) {
    App().gintRecordingMode = 7;
    fakes.camera.SetTrailerCount(11);
    fakes.camera.SetFramesBeforeTrigger(22);
    WriteFile(dataFolder / "PaRecSer.DAT", c.content);
    KGRAB::LoadRecordSettingsFile();
    EXPECT_EQ(App().gintRecordingMode, c.mode) << c.content;
    EXPECT_EQ(fakes.camera.TrailerCount(), c.after) << c.content;
    EXPECT_EQ(fakes.camera.FramesBeforeTrigger(), c.before) << c.content;
  }
  // A missing file is no error: the values stay as they were, here the 7 that the last case left.
  std::filesystem::remove(dataFolder / "PaRecSer.DAT");
  KGRAB::LoadRecordSettingsFile();
  EXPECT_EQ(App().gintRecordingMode, 7);
}

}  // namespace
