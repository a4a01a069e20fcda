#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QJsonObject>
#include <csignal>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "flat/FlatApis.h"
#include "grabber/GrabberParams.h"
#include "log/LogFlags.h"
#include "rec/RecStreamClass.h"
#include "save/DiskSpace.h"
#include "testing/SaverFixture.h"

namespace {

// Test equipment: RecStream's WriteN as it stands, each block's length
// recorded on the way.
struct RecordingWriteN {
  static inline int32_t (*real)(const void*, uint32_t, uint32_t) = nullptr;
  static inline std::vector<uint32_t> lengths;
  static int32_t WriteN(const void* block, uint32_t frameSize, uint32_t length) {
    lengths.push_back(length);
    return real(block, frameSize, length);
  }
};

std::vector<int32_t> Range(int32_t first, int32_t last) {
  std::vector<int32_t> v;
  for (int32_t n = first; n <= last; ++n) v.push_back(n);
  return v;
}

std::vector<int32_t> operator+(std::vector<int32_t> a, const std::vector<int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class RawSave : public SaverFixture {
 protected:
  void TearDown() override {
    FlatApis::OverrideForTest("RecStream", "WriteN", nullptr);
    SaverFixture::TearDown();
  }
  // The file dialog's save of From..To into folder/take.rec.
  int32_t DialogSave(const std::string& from, const std::string& to) {
    boxes.from = from;
    boxes.to = to;
    FilesMod().gstrLastFilePath = recFolder.string();
    Saver().mlngFramesStored = 0;
    App().gLastAction = 8;
    int32_t now = 0;
    const int32_t r = Saver().DoRawDataAutoSaveFileActions(1, 100, "", 0, now);
    App().gLastAction = 0;
    return r;
  }
  std::string DialogFile() const { return (recFolder / "take.rec").string(); }
  void RecordWrites() {
    RecordingWriteN::real =
        reinterpret_cast<int32_t (*)(const void*, uint32_t, uint32_t)>(FlatApis::Bind("RecStream", "WriteN"));
    RecordingWriteN::lengths.clear();
    FlatApis::OverrideForTest("RecStream", "WriteN", reinterpret_cast<void*>(&RecordingWriteN::WriteN));
  }
  static int64_t SumOfSequences(const QJsonObject& check) {
    const QJsonObject seq = check["keys"].toObject()["SEQUENCES"].toObject();
    int64_t sum = 0;
    for (int i = 0; i < 16; ++i) sum += seq[QString("NumberofFrames_%1").arg(i, 2, 10, QChar('0'))].toString().toLongLong();
    return sum;
  }
};

TEST_F(RawSave, AnAutoSaveOfThreeSequencesMakesOneFile) {
  layout.Recording(3, 100, 50);  // trigger frames 51, 151, 251
  Cam().CamVers.lngSequenceCount = 3;
  std::vector<int32_t> stored;
  EXPECT_EQ(AutoSave(&stored), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(stored, (std::vector<int32_t>{20, 20, 20}));
  const std::string file = OnlyRecFile(autoFolder);
  ASSERT_EQ(file, (autoFolder / "frames_241215_075400.rec").string());
  std::vector<int32_t> frames = Range(41, 60);
  for (int32_t n : Range(141, 160)) frames.push_back(n);
  for (int32_t n : Range(241, 260)) frames.push_back(n);
  const QJsonObject check = RecCheck(file, ExpectedFrames(frames));
  EXPECT_EQ(check["whole_frames"].toInt(), 60);
  EXPECT_EQ(check["partial_bytes"].toInt(), 0);
  EXPECT_TRUE(check["frames_equal"].toBool());
  const QJsonObject raw = check["keys"].toObject()["RAWHEADER"].toObject();
  EXPECT_EQ(raw["NumberOfSequences"].toString(), "3");
  EXPECT_EQ(raw["FrameWidthInPixel"].toString(), "640");
  EXPECT_EQ(raw["GammaGreen"].toString(), "1");
  const QJsonObject seq = check["keys"].toObject()["SEQUENCES"].toObject();
  for (int i = 0; i < 3; ++i) {
    const QString nn = QString("_%1").arg(i, 2, 10, QChar('0'));
    EXPECT_EQ(seq["NumberofFrames" + nn].toString(), "20") << i;
    EXPECT_EQ(seq["FirstFrameNumber" + nn].toString(), QString::number(1 + 20 * i)) << i;
    EXPECT_EQ(seq["TriggerFrameNumber" + nn].toString(), QString::number(11 + 20 * i)) << i;
    EXPECT_EQ(seq["Reftime" + nn].toString(), QString::number(1000000 * (i + 1))) << i;
  }
  const QJsonObject state = check["state"].toObject();
  EXPECT_EQ(state["lFramesRecorded"].toInt(), 60);
  EXPECT_EQ(state["Sequencen"].toInt(), 3);
  EXPECT_EQ(FilesMod().gstrLastRecFile, file);
  EXPECT_EQ(FilesMod().AutoSaveParam.strLastAutosaveDir, autoFolder.string());
  EXPECT_EQ(neighbours->main.Info2Caption(), file);
  EXPECT_FALSE(FilesMod().gbolFileSaving);
}

TEST_F(RawSave, TheServicesRunTheAutoSaveThroughTheFilesModule) {
  layout.Recording(2, 30, 15);
  Cam().CamVers.lngSequenceCount = 2;
  App().gLastAction = 2;
  int16_t keep = 100;
  EXPECT_TRUE(KGRAB::RunAutoSaveAction(keep));
  const std::string file = OnlyRecFile(autoFolder);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(RecCheck(file)["whole_frames"].toInt(), 40);
  EXPECT_EQ(App().gLastAction, 2);
}

TEST_F(RawSave, TheRangeOfEachSequence) {
  struct Case {
    int32_t before, after;
    std::vector<int32_t> frames;
  } cases[] = {
      {10, 10, Range(41, 60)},
      {60, 10, Range(1, 60)},     // more frames before than recorded: from the sequence's first
      {10, 200, Range(41, 100)},  // past the end: to its last
      {10, INT32_MAX, Range(41, 100)},  // the largest count an ini file can give: to its last
  };
  layout.Recording(1, 100, 50);
  // A frame outside the recording stops the save at once (the case fails).
  memory.beforeRead = [](int32_t frame) {
    if (frame < 1 || frame > 100) FilesMod().gbolFileAbort = true;
  };
  for (const Case& c : cases) {
    // A disk that would hold them all: the free-space check lets it through.
    freeBytes = c.after == INT32_MAX ? int64_t{1} << 55 : int64_t{1} << 40;
    FilesMod().gbolFileAbort = false;
    FilesMod().AutoSaveParam.lngFramesBefore = c.before;
    FilesMod().AutoSaveParam.lngFramesAfter = c.after;
    std::error_code ec;
    std::filesystem::remove_all(autoFolder, ec);
    EXPECT_EQ(AutoSave(), std::vector<int32_t>{0});
    const QJsonObject check = RecCheck(OnlyRecFile(autoFolder), ExpectedFrames(c.frames));
    EXPECT_EQ(check["whole_frames"].toInt(), static_cast<int>(c.frames.size())) << c.before << "/" << c.after;
    EXPECT_TRUE(check["frames_equal"].toBool()) << c.before << "/" << c.after;
  }
  memory.beforeRead = nullptr;
  // A trigger frame less the frames before below 1: from the sequence's first.
  layout.sequences[0].lngTriggerFrame = 5;
  layout.sequences[0].lngFramesBeforeTrigger = 40;
  FilesMod().AutoSaveParam.lngFramesBefore = 20;
  FilesMod().AutoSaveParam.lngFramesAfter = 3;
  std::error_code ec;
  std::filesystem::remove_all(autoFolder, ec);
  EXPECT_EQ(AutoSave(), std::vector<int32_t>{0});
  EXPECT_TRUE(RecCheck(OnlyRecFile(autoFolder), ExpectedFrames(Range(1, 7)))["frames_equal"].toBool());

  // The dialog: From 9 To 3 saves 3..9.
  EXPECT_EQ(DialogSave("9", "3"), 0);
  const QJsonObject check = RecCheck(DialogFile(), ExpectedFrames(Range(3, 9)));
  EXPECT_EQ(check["whole_frames"].toInt(), 7);
  EXPECT_TRUE(check["frames_equal"].toBool());
  EXPECT_EQ(FilesMod().AutoSaveParam.strRawFilename, "take");
  EXPECT_EQ(boxes.compFile, "saved");
}

TEST_F(RawSave, ADialogSaveIntoALinuxFolderHasTheRootAsItsDrive) {
  layout.Recording(1, 100, 50);
  FilesMod().AutoSaveParam.strDrive = "C:";
  ASSERT_EQ(DialogSave("1", "2"), 0);
  EXPECT_EQ(FilesMod().AutoSaveParam.strDrive, "/");
  EXPECT_EQ(FilesMod().AutoSaveParam.strDirectory, recFolder.string());
  EXPECT_EQ(RecCheck(DialogFile())["whole_frames"].toInt(), 2);
  // One the disk has no room for stops before it writes, its folder split
  // all the same.
  FilesMod().AutoSaveParam.strDrive = "C:";
  freeBytes = 0;
  ExpectBox("no room", 1);
  EXPECT_LT(DialogSave("1", "2"), 0);
  EXPECT_EQ(FilesMod().AutoSaveParam.strDrive, "/");
}

// The reference time a sequence's frames are timed against: the
// sequence's own where the camera keeps one per sequence, else the
// recording's trigger time. The trigger frame (51 of the recording) is
// counted from the first frame saved, frame 1 of the file.
TEST_F(RawSave, ADialogSaveKeepsTheReferenceTimeTheFramesAreShownAgainst) {
  layout.Recording(1, 100, 50);
  Cam().CamVers.dblTriggerTime = 4321;
  struct Case {
    int16_t perSequence;
    const char* from;
    const char* to;
    const char* refTime;
    const char* triggerInFile;
  } cases[] = {{-1, "1", "2", "1000000", "51"},
               {0, "1", "2", "4321", "51"},
               {-1, "41", "60", "1000000", "11"},
               {-1, "60", "51", "1000000", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to + " / " + std::to_string(c.perSequence));
    Cam().CamVers.bolLastFrameFlag = c.perSequence;
    std::filesystem::remove(DialogFile());
    ASSERT_EQ(DialogSave(c.from, c.to), 0);
    const QJsonObject seq = RecCheck(DialogFile())["keys"].toObject()["SEQUENCES"].toObject();
    EXPECT_EQ(seq["Reftime_00"].toString(), QString(c.refTime));
    EXPECT_EQ(seq["TriggerFrameNumber_00"].toString(), QString(c.triggerInFile));
  }
}

TEST_F(RawSave, BlocksCarryEveryFrameOnceInOrder) {
  App().gaCamPar(0, CP_LineLen) = 2048;
  App().gaCamPar(0, CP_NumLin) = 1024;  // 2 MiB: 8 frames in 16 MB
  FilesMod().gbolMbBlocks = true;
  FilesMod().gintMbBlocks = 16;
  RecordWrites();
  ASSERT_EQ(DialogSave("1", "25"), 0);
  const uint32_t f = 2048 * 1024;
  // Three frames singly, one block of 8, the 5 gathered when single writing
  // starts at frame 17 (25 - 8), then the rest singly.
  std::vector<uint32_t> expected = {0x140000, f, f, f, 8 * f, 5 * f};
  for (int i = 17; i <= 25; ++i) expected.push_back(f);
  EXPECT_EQ(RecordingWriteN::lengths, expected);
  const QJsonObject check = RecCheck(DialogFile(), ExpectedFrames(Range(1, 25)));
  EXPECT_EQ(check["whole_frames"].toInt(), 25);
  EXPECT_TRUE(check["frames_equal"].toBool());

  // Blocks of fewer than 3 frames: every frame singly.
  App().gaCamPar(0, CP_LineLen) = 1024;
  App().gaCamPar(0, CP_NumLin) = 512;
  FilesMod().gintMbBlocks = 1;  // 2 frames
  RecordingWriteN::lengths.clear();
  std::filesystem::remove(DialogFile());
  ASSERT_EQ(DialogSave("1", "12"), 0);
  std::vector<uint32_t> singly(13, 1024 * 512);
  singly[0] = 0x140000;
  EXPECT_EQ(RecordingWriteN::lengths, singly);
}

TEST_F(RawSave, FramesGatheredWhenASaveStopsStillReachTheFile) {
  App().gaCamPar(0, CP_LineLen) = 2048;
  App().gaCamPar(0, CP_NumLin) = 1024;
  FilesMod().gbolMbBlocks = true;
  FilesMod().gintMbBlocks = 16;
  memory.beforeRead = [](int32_t frame) {
    if (frame == 7) FilesMod().gbolFileAbort = true;
  };
  ASSERT_EQ(DialogSave("1", "25"), 0);
  const QJsonObject check = RecCheck(DialogFile(), ExpectedFrames(Range(1, 7)));
  EXPECT_EQ(check["whole_frames"].toInt(), 7);
  EXPECT_EQ(SumOfSequences(check), 7);
  EXPECT_TRUE(check["frames_equal"].toBool());
}

TEST_F(RawSave, AnAutoSaveJudgesItsOwnRoomWhateverTheDialogHolds) {
  layout.Recording(1, 100, 50);
  FilesMod().AutoSaveParam.strDrive = "";  // as earlier versions left a Linux folder
  boxes.from = "1";
  boxes.to = "100000000";  // the dialog's range would not fit
  EXPECT_EQ(AutoSave(), std::vector<int32_t>{0});
  EXPECT_EQ(RecCheck(OnlyRecFile(autoFolder))["whole_frames"].toInt(), 20);
}

TEST_F(RawSave, FreeSpaceBeforeAndAfterAnAutoSave) {
  layout.Recording(1, 100, 50);
  freeBytes = int64_t{100} * 1024 * 1024;  // exactly 100 MB
  EXPECT_EQ(AutoSave(), std::vector<int32_t>{-3});
  EXPECT_FALSE(std::filesystem::exists(autoFolder));

  // Room before, less than 100 MB after: the file is complete and says so.
  DeclaretionsMod::SetFreeSpaceSourceForTest([this](const std::string&) {
    return Saver().mlngFramesStored > 0 ? int64_t{99} * 1024 * 1024 : int64_t{1} << 40;
  });
  App().gLastAction = 2;
  int16_t keep = 100;
  ExpectBox("text12", 1);
  EXPECT_FALSE(KGRAB::RunAutoSaveAction(keep));
  EXPECT_EQ(RecCheck(OnlyRecFile(autoFolder))["whole_frames"].toInt(), 20);
}

TEST_F(RawSave, AOneForTheFirstSequenceStillGivesOneFileOfAll) {
  layout.Recording(3, 100, 50);
  Cam().CamVers.lngSequenceCount = 3;
  DeclaretionsMod::SetFreeSpaceSourceForTest([this](const std::string&) {
    const bool afterFirst = App().gAutoSaveSequence == 0 && Saver().mlngFramesStored > 0;
    return afterFirst ? int64_t{99} * 1024 * 1024 : int64_t{1} << 40;
  });
  EXPECT_EQ(AutoSave(), (std::vector<int32_t>{1, 0, 0}));
  const QJsonObject check = RecCheck(OnlyRecFile(autoFolder));
  EXPECT_EQ(check["whole_frames"].toInt(), 60);
  EXPECT_EQ(SumOfSequences(check), 60);
}

TEST_F(RawSave, AnExistingFileIsOverwrittenOnlyWhenTheOperatorSaysYes) {
  layout.Recording(1, 100, 50);
  std::filesystem::create_directories(autoFolder);
  const std::filesystem::path file = autoFolder / "frames_241215_075400.rec";
  WriteFile(file, "keep me");
  ExpectBox(QString::fromStdString(file.string() + " exists. Overwrite?"), 7);
  EXPECT_EQ(AutoSave(), std::vector<int32_t>{0});
  EXPECT_EQ(ReadFile(file), "keep me");
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].style, 3u + 32u + 256u);

  ExpectBox(QString::fromStdString(file.string() + " exists. Overwrite?"), 6);
  EXPECT_EQ(AutoSave(), std::vector<int32_t>{0});
  EXPECT_EQ(RecCheck(file.string())["whole_frames"].toInt(), 20);
}

TEST_F(RawSave, AFolderEndingInASeparatorGivesOneSeparator) {
  layout.Recording(1, 100, 50);
  FilesMod().AutoSaveParam.strAutoSaveDir = autoFolder.string() + "/";
  EXPECT_EQ(AutoSave(), std::vector<int32_t>{0});
  EXPECT_EQ(FilesMod().gstrLastRecFile, (autoFolder / "frames_241215_075400.rec").string());
  FilesMod().gstrLastFilePath = recFolder.string() + "/";
  boxes.stem = "\\take";
  Saver().mlngFramesStored = 0;
  App().gLastAction = 8;
  int32_t now = 0;
  EXPECT_EQ(Saver().DoRawDataAutoSaveFileActions(1, 100, "", 0, now), 0);
  EXPECT_EQ(FilesMod().gstrLastRecFile, (recFolder / "take.rec").string());
}

TEST_F(RawSave, AFailedReadAnAbortOrAnEndedSaveCloseWhatWasStored) {
  memory.failingReads = {6};
  ExpectBox(QString::fromStdString(DialogFile() + "\r\n5 of 10 frames saved: the camera did not answer"), 1);
  EXPECT_EQ(DialogSave("1", "10"), -1200);
  EXPECT_EQ(boxes.compFile, "5 of 10 frames saved: the camera did not answer");
  QJsonObject check = RecCheck(DialogFile(), ExpectedFrames(Range(1, 5)));
  EXPECT_EQ(check["whole_frames"].toInt(), 5);
  EXPECT_EQ(check["partial_bytes"].toInt(), 0);
  EXPECT_EQ(SumOfSequences(check), 5);
  EXPECT_EQ(check["state"].toObject()["lFramesRecorded"].toInt(), 5);
  EXPECT_TRUE(check["frames_equal"].toBool());

  memory.failingReads.clear();
  memory.beforeRead = [](int32_t frame) {
    if (frame == 5) FilesMod().gbolFileAbort = true;
  };
  std::filesystem::remove(DialogFile());
  EXPECT_EQ(DialogSave("1", "10"), 0);
  EXPECT_EQ(RecCheck(DialogFile())["whole_frames"].toInt(), 5);
  // The operator stopped it: said in the dialog, not in a box.
  EXPECT_EQ(boxes.compFile, "5 of 10 frames saved: the save was stopped");
  FilesMod().gbolFileAbort = false;

  memory.beforeRead = [](int32_t frame) {
    if (frame == 4) App().gLastAction = 0;
  };
  App().gActionState = ACTION_PLAY_BACK;
  std::filesystem::remove(DialogFile());
  EXPECT_EQ(DialogSave("1", "10"), 0);
  EXPECT_EQ(RecCheck(DialogFile())["whole_frames"].toInt(), 4);
  EXPECT_EQ(App().gActionState, ACTION_IDLE);
  EXPECT_EQ(boxes.compFile, "4 of 10 frames saved: the save was stopped");
}

// A camera lost in the middle of the read-out (every read from frame 9 on
// fails): the file holds the 8 frames read, consistently, and the dialog
// and a box say so; the next save that gets every frame says "saved".
TEST_F(RawSave, ACameraLostMidReadOutSaysHowManyFramesTheFileHolds) {
  memory.failingReads = std::set<int32_t>();
  for (int32_t frame = 9; frame <= 40; ++frame) memory.failingReads.insert(frame);
  ExpectBox(QString::fromStdString(DialogFile() + "\r\n8 of 40 frames saved: the camera did not answer"), 1);
  EXPECT_EQ(DialogSave("1", "40"), -1200);
  EXPECT_EQ(boxes.compFile, "8 of 40 frames saved: the camera did not answer");
  const QJsonObject check = RecCheck(DialogFile(), ExpectedFrames(Range(1, 8)));
  EXPECT_EQ(check["whole_frames"].toInt(), 8);
  EXPECT_EQ(SumOfSequences(check), 8);
  EXPECT_TRUE(check["frames_equal"].toBool());

  // Not even the first frame: no file, and nothing called saved.
  memory.failingReads = {1};
  std::filesystem::remove(DialogFile());
  ExpectBox(QString::fromStdString(DialogFile() + "\r\n0 of 3 frames saved: the camera did not answer"), 1);
  DialogSave("1", "3");
  EXPECT_EQ(boxes.compFile, "0 of 3 frames saved: the camera did not answer");
  EXPECT_FALSE(std::filesystem::exists(DialogFile()));

  memory.failingReads.clear();
  EXPECT_EQ(DialogSave("1", "40"), 0);
  EXPECT_EQ(boxes.compFile, "saved");
  EXPECT_EQ(RecCheck(DialogFile())["whole_frames"].toInt(), 40);
}

TEST_F(RawSave, ATriggerFrameThatCannotBeReadEndsTheCall) {
  layout.Recording(3, 100, 50);
  Cam().CamVers.lngSequenceCount = 3;
  memory.failingReads = {151};
  memory.beforeRead = [this](int32_t frame) {
    if (frame == 151) neighbours->main.SetInfo2Caption("before");
  };
  // The auto-save of 60 frames ends with the 20 of the first sequence.
  ExpectBox(QString::fromStdString((autoFolder / "frames_241215_075400.rec").string() +
                                   "\r\n20 of 60 frames saved: the camera did not answer"),
            1);
  EXPECT_EQ(AutoSave(), (std::vector<int32_t>{0, -1200}));
  EXPECT_EQ(neighbours->main.Info2Caption(), "before");  // the failing call leaves it
  // The file of the first sequence is closed with its header all the same,
  // though the last sequence's call would have closed it.
  const QJsonObject check = RecCheck(OnlyRecFile(autoFolder), ExpectedFrames(Range(41, 60)));
  EXPECT_EQ(check["whole_frames"].toInt(), 20);
  EXPECT_EQ(SumOfSequences(check), 20);
  EXPECT_TRUE(check["frames_equal"].toBool());
}

// The first sequence's trigger frame cannot be read: nothing is saved, no
// file is made, and the dialog and a box say so, counting none of the frames
// an earlier save left in the count.
TEST_F(RawSave, AFirstTriggerFrameThatCannotBeReadSavesNoneAndSaysWhy) {
  layout.Recording(3, 100, 50);
  Cam().CamVers.lngSequenceCount = 3;
  memory.failingReads = {51};
  Saver().mlngFramesStored = 7;  // what the last auto-save stored
  ExpectBox("0 of 60 frames saved: the camera did not answer", 1);
  EXPECT_EQ(AutoSave(), (std::vector<int32_t>{-1200}));
  EXPECT_EQ(boxes.compFile, "0 of 60 frames saved: the camera did not answer");
  EXPECT_EQ(OnlyRecFile(autoFolder), "");
  EXPECT_FALSE(FilesMod().gbolFileSaving);
}

TEST_F(RawSave, TheTraceAndTheLogLinesFollowTheirSwitches) {
  App().gstrLogFile = (root / "qktest.log").string();
  ASSERT_EQ(DialogSave("1", "3"), 0);
  EXPECT_FALSE(Logged("OpenRS...fName."));
  EXPECT_FALSE(Logged("RecStreamWrite: block with size"));
  EXPECT_EQ(ReadFile(App().gstrLogFile).find("RecStreamClose: closing"), std::string::npos);

  App().gLogFlags = LOG_GRAB;
  FilesMod().gbolTestRaw = true;
  std::filesystem::remove(DialogFile());
  ASSERT_EQ(DialogSave("1", "3"), 0);
  EXPECT_TRUE(Logged("OpenRS...fName. " + recFolder.string() + "/take.rec"));
  EXPECT_TRUE(Logged("RecStreamWrite: block with size 307200 written, lngRc = "));
  const std::string log = ReadFile(App().gstrLogFile);
  EXPECT_NE(log.find("RecStreamClose: closing >" + recFolder.string() + "/take.rec< with 3 blocks recorded, lngRc = 0"),
            std::string::npos);
  EXPECT_NE(log.find(" DoRawDataAutoSaveFile Exit!"), std::string::npos);
  EXPECT_EQ(waits->Sleeps(), (std::vector<uint32_t>{1000, 1000, 1000}));  // the trace's pace
}

TEST_F(RawSave, AMainWindowClosedDuringASaveEndsTheProgramAfterTheFile) {
  memory.beforeRead = [this](int32_t frame) {
    if (frame == 3) neighbours->main.mainLoaded = false;
  };
  EXPECT_EQ(DialogSave("1", "6"), 0);
  EXPECT_EQ(RecCheck(DialogFile())["whole_frames"].toInt(), 6);
  EXPECT_TRUE(App().exitDone);
}

TEST_F(RawSave, TheHeaderCarriesTheSourcesGammaInAllThree) {
  Frames().SetGamma(0, 1.8);
  Frames().SetGammaEnabled(0, true);
  neighbours->main.SetGammaCorrectionMenuChecked(true);
  FilesMod().RawHeader.GammaGreen = 0.5;  // left from a header read before
  bool enabledDuringRead = true;
  memory.beforeRead = [&](int32_t) { enabledDuringRead = Frames().GammaEnabled(0); };
  ASSERT_EQ(DialogSave("1", "2"), 0);
  EXPECT_FALSE(enabledDuringRead);
  EXPECT_TRUE(Frames().GammaEnabled(0));
  const QJsonObject raw = RecCheck(DialogFile())["keys"].toObject()["RAWHEADER"].toObject();
  EXPECT_EQ(raw["GammaRed"].toString(), "1.8");
  EXPECT_EQ(raw["GammaGreen"].toString(), "1.8");
  EXPECT_EQ(raw["GammaBlue"].toString(), "1.8");
}

// A file-size limit stands for a full disk, as it does for RecStream.
TEST_F(RawSave, AFullDiskCutsTheFileAfterItsLastWholeFrame) {
  layout.Recording(3, 100, 50);
  Cam().CamVers.lngSequenceCount = 3;
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old;
  limit.rlim_cur = 0x140000 + 32 * 0x40000;  // 27.3 frames: sequence 0 and part of 1
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // Whether the writer reaches the limit while frames are still read or
  // only when the file is closed, the file and what is said are the same.
  const std::string file = (autoFolder / "frames_241215_075400.rec").string();

  ExpectBox(QString::fromStdString(file + "\r\n HardDisk voll, Retcode = -11\r\n27 of 60 frames saved: the disk is full"),
            1);
  const std::vector<int32_t> results = AutoSave();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(results.back(), -1);
  const QJsonObject check = RecCheck(file, ExpectedFrames(Range(41, 60) + Range(141, 160)));
  EXPECT_EQ(check["whole_frames"].toInt(), 27);
  EXPECT_EQ(check["partial_bytes"].toInt(), 0);
  EXPECT_EQ(SumOfSequences(check), 27);
  EXPECT_EQ(check["keys"].toObject()["SEQUENCES"].toObject()["NumberofFrames_00"].toString(), "20");
  EXPECT_EQ(check["keys"].toObject()["SEQUENCES"].toObject()["NumberofFrames_01"].toString(), "7");
  EXPECT_EQ(check["state"].toObject()["lFramesRecorded"].toInt(), 27);
  EXPECT_TRUE(check["frames_equal"].toBool());
}

TEST_F(RawSave, AFullSmallDiskCutsTheFileAfterItsLastWholeFrame) {
  const std::filesystem::path disk = recFolder / "disk";
  FilesMod().gstrLastFilePath = disk.string();
  boxes.to = "60";
  App().gLastAction = 8;
  int32_t stored = 0, result = 0;
  const int code = RunOnSmallDisk(disk, 16, "take.rec", [&] {
    // The frames that fitted are known once the disk is full: the box names
    // the failure and they, and so does the dialog.
    const std::string named = (disk / "take.rec").string() + "\r\n HardDisk voll, Retcode = -11\r\n";
    ui.ExpectBoxStartingWith(QString::fromStdString(named), 1);
    result = Saver().DoRawDataAutoSaveFileActions(1, 1, "", 0, stored);
    const std::string said = std::to_string(Saver().mlngFramesStored) + " of 60 frames saved: the disk is full";
    if (ui.Boxes().size() != 1 || ui.Boxes()[0].text.toStdString() != named + said) return 2;
    if (boxes.compFile != said) return 3;
    return result == -1 ? 0 : 1;
  });
  if (code == -1) GTEST_SKIP() << "no tmpfs can be mounted here";
  ASSERT_EQ(code, 0);
  const QJsonObject check = RecCheck((recFolder / "take.rec").string(), ExpectedFrames(Range(1, 60)));
  const int whole = check["whole_frames"].toInt();
  EXPECT_GT(whole, 40);
  EXPECT_LT(whole, 60);
  EXPECT_EQ(check["partial_bytes"].toInt(), 0);
  EXPECT_EQ(SumOfSequences(check), whole);
  EXPECT_TRUE(check["frames_equal"].toBool());
}

// The disk's end met by the writer's whole buffers or by the last part of
// the ring at the close: ten frames asked for, nine fit whole. The file
// keeps all nine and the save says the disk is full, whichever write met
// the end. (The head area and ten frames of 640 x 480 fill 16 buffers of
// the ring and 188416 bytes of the next.)
TEST_F(RawSave, ASaveThatFillsTheDiskKeepsEveryWholeFrameThatFitsAndSaysTheDiskIsFull) {
  constexpr uint64_t kHead = 0x140000, kFrame = 307200;
  struct Case {
    const char* what;
    uint64_t bytes;
  };
  const Case cases[] = {
      {"room for the 16 whole buffers, not for the rest", 16 * 0x40000},
      {"room for exactly nine frames", kHead + 9 * kFrame},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path disk = recFolder / ("disk" + std::to_string(i++));
    FilesMod().gstrLastFilePath = disk.string();
    boxes.from = "1";
    boxes.to = "10";
    Saver().mlngFramesStored = 0;
    App().gLastAction = 8;
    const std::string said = "9 of 10 frames saved: the disk is full";
    const int code = RunOnDiskOfBytes(disk, c.bytes, "take.rec", [&] {
      // The dialog's check finds room for the frames it counts; once the
      // file is there, the disk's own free space is reported, as the
      // drained ring's wait asks for it.
      const std::filesystem::path file = disk / "take.rec";
      DeclaretionsMod::SetFreeSpaceSourceForTest([file](const std::string&) -> int64_t {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) return int64_t{1} << 40;
        const auto space = std::filesystem::space(file.parent_path(), ec);
        return ec ? 0 : static_cast<int64_t>(space.available);
      });
      const std::string named = (disk / "take.rec").string() + "\r\n HardDisk voll, Retcode = -11\r\n";
      ui.ExpectBoxStartingWith(QString::fromStdString(named), 1);
      int32_t stored = 0;
      const int32_t result = Saver().DoRawDataAutoSaveFileActions(1, 1, "", 0, stored);
      if (ui.Boxes().size() != 1) return 2;
      if (ui.Boxes()[0].text.toStdString() != named + said) {
        std::fprintf(stderr, "box: %s\n", ui.Boxes()[0].text.toStdString().c_str());
        return 3;
      }
      if (boxes.compFile != said) return 4;
      return result == -1 ? 0 : 1;
    });
    if (code == -1) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(code, 0);
    const QJsonObject check = RecCheck((recFolder / "take.rec").string(), ExpectedFrames(Range(1, 10)));
    EXPECT_EQ(check["whole_frames"].toInt(), 9);
    EXPECT_EQ(check["partial_bytes"].toInt(), 0);
    EXPECT_EQ(SumOfSequences(check), 9);
    EXPECT_EQ(check["state"].toObject()["lFramesRecorded"].toInt(), 9);
    EXPECT_TRUE(check["frames_equal"].toBool());
    std::filesystem::remove(recFolder / "take.rec");
  }
}

}  // namespace
