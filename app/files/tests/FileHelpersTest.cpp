/*
 * Tests the helpers around recording files: free disk space and how often a recording fits into
 * it, the target path of a save, the settings that come with each frame source, sequence headers
 * and file data. The fixture swaps the free-space query for one that returns a number chosen by
 * the test and notes which folder was asked about. A test then sets module state through App(),
 * Cam(), FilesMod() or Trig(), calls a helper, and checks its return code, the panel text or the
 * logged calls. Order matters inside a test, because later expectations often build on state left
 * by earlier calls.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <cerrno>
#include <fstream>
#include <future>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesState.h"
#include "TriggerModule.h"
#include "TriggerState.h"
#include "layout/ImageInfo.h"
#include "memory/MemoryRequest.h"
#include "neighbours/FrameReadout.h"
#include "save/DiskSpace.h"
#include "save/FileInfo.h"
#include "save/FrameSources.h"
#include "save/SequenceHeader.h"
#include "testing/FakeForm.h"
#include "testing/FilesFixture.h"
#include "vb/VbDate.h"

// Test equipment: an SD-card reader that says its colour mode.
class ColourCardReader : public QObject {
  Q_OBJECT
  Q_PROPERTY(int ColorMode READ ColorMode)

 public:
  int ColorMode() const { return 1; }
};

namespace {

using namespace DeclaretionsMod;

// Gives each test a disk of freeBytes bytes; a negative value stands for a failed query, as a
// negated errno.
class FileHelpers : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    App().gaLangText[0][397] = "Not enough disk space";
    App().gaLangText[0][408] = "Drive ";
    App().gaLangText[0][409] = " cannot be read";
    App().gstrMsgTitle = "Tachyra";
    // The function captures this, so TearDown has to replace it before the fixture is destroyed.
    // Setting an empty function brings back the real file system.
    SetFreeSpaceSourceForTest([this](const std::string& folder) {
      asked.push_back(folder);
      return freeBytes;
    });
  }
  void TearDown() override {
    SetFreeSpaceSourceForTest({});
    FilesFixture::TearDown();
  }
  // Room for `times` x 1000 frames of 640 x 480.
  void RoomFor(double times) { freeBytes = static_cast<int64_t>(times * 1000 * 640 * 480); }

  int64_t freeBytes = 0;
  std::vector<std::string> asked;
};

TEST_F(FileHelpers, FreeSpaceOfTheFileSystemHoldingTheFolder) {
  // Exactly 102400 KB (100 MB) still counts as too little and gives -3; one KB more is returned as
  // the plain number of KB.
  freeBytes = 102400 * 1024;
  EXPECT_EQ(FreeDiskKB("/srv/rec"), -3);
  freeBytes = 102401 * 1024;
  EXPECT_EQ(FreeDiskKB("/srv/rec"), 102401);
  const std::string deep = (recFolder / "not" / "yet" / "there").string();
  FreeDiskKB(deep);
  EXPECT_EQ(asked.back(), recFolder.string());  // the nearest existing parent
  FreeDiskKB("C:");
  EXPECT_EQ(asked.back(), qv::platform::HomeFolder().string());  // the empty drive
  freeBytes = -EIO;
  EXPECT_EQ(FreeDiskKB("/srv/rec"), -68);

  // A file system that does not answer in time.
  auto release = std::make_shared<std::promise<void>>();
  // The source holds its own copy of the shared future and nothing of the fixture, so a query
  // still blocked after FreeDiskKB has given up touches no dead object.
  std::shared_future<void> released = release->get_future().share();
  SetFreeSpaceSourceForTest([released](const std::string&) {
    released.wait();
    return int64_t{1} << 40;
  });
  // With the answer time cut short, the blocked query is given up and reported with the same -68
  // as a failed one. Setting the promise afterwards lets the waiting query end.
  SetFreeSpaceAnswerTimeForTest(20);
  EXPECT_EQ(FreeDiskKB("/srv/rec"), -68);
  release->set_value();
  SetFreeSpaceAnswerTimeForTest(2000);

  SetFreeSpaceSourceForTest({});
  EXPECT_GT(FreeDiskKB(recFolder.string()), 0);  // the real file system
  EXPECT_NE(FreeDiskKB((recFolder / "x" / "y").string()), -68);
}

TEST_F(FileHelpers, TheTargetOfASave) {
  AutoSaveParams& p = FilesMod().AutoSaveParam;
  // With true the target comes from strDirectory, with false from strAutoSaveDir. A path with a
  // drive letter is reduced to its drive, a Linux path is kept whole.
  p.strDirectory = "E:\\rec\\day1";
  EXPECT_EQ(GetTargetDrive(true), "E:\\");
  p.strDirectory = "/srv/data";
  // A directory without a drive letter is joined to strDrive. The C: must not spoil the absolute
  // /srv/data, while \data on C: ends up below the home folder.
  p.strDrive = "C:";
  EXPECT_EQ(qv::platform::LocalPath(GetTargetDrive(true)).string(), "/srv/data");
  p.strDirectory = "\\data";
  EXPECT_EQ(qv::platform::LocalPath(GetTargetDrive(true)), qv::platform::HomeFolder() / "data");
  p.strAutoSaveDir = "/srv/auto";
  EXPECT_EQ(GetTargetDrive(false), "/srv/auto");
  p.strAutoSaveDir = "D:\\auto";
  EXPECT_EQ(GetTargetDrive(false), "D:\\");
}

TEST_F(FileHelpers, HowOftenTheWantedFramesFit) {
  AutoSaveParams& p = FilesMod().AutoSaveParam;
  p.strAutoSaveDir = "/srv/auto";
  auto& main = neighbours->main;
  main.SetInfo2Visible(true);
  main.SetInfo2Caption("take.rec");

  // RoomFor counts one byte per pixel, so 150 means 150 * 1000 * 307200 bytes and the answer for
  // 1000 frames is 150. Enough room leaves the file name in Info2 alone; at 50 it is cleared and
  // hidden.
  RoomFor(150);
  EXPECT_EQ(FramesFitStatusText(1000, false), 150);
  EXPECT_TRUE(main.Info2Visible());
  EXPECT_EQ(main.Info2Caption(), "take.rec");

  RoomFor(50);
  EXPECT_EQ(FramesFitStatusText(1000, false), 50);
  EXPECT_FALSE(main.Info2Visible());
  EXPECT_EQ(main.Info2Caption(), "");

  // The recording fits once but with little to spare: the status text function warns and returns
  // -30, while FramesFitOnDisk returns the plain ratio.
  RoomFor(1.5);
  ExpectBox("Not enough disk space", 1);
  EXPECT_EQ(FramesFitStatusText(1000, false), -30);
  EXPECT_EQ(main.panelText[3], "Not enough disk space");
  EXPECT_EQ(FramesFitOnDisk(1000, false), 1.5);  // no box
  EXPECT_EQ(App().gActionState, ACTION_IDLE);

  // Half the room is 153600000 bytes, still above the 100 MB that FreeDiskKB refuses, so this -3
  // comes from the recording not fitting once.
  RoomFor(0.5);
  ExpectBox("Not enough disk space", 1);
  EXPECT_EQ(FramesFitStatusText(1000, false), -3);
  EXPECT_EQ(FramesFitOnDisk(1000, false), -3);

  // The box text is joined from language texts 408 and 409 around the folder; the panel also shows
  // the code -68, though the caller gets -3.
  freeBytes = -EACCES;
  ExpectBox("Drive /srv/auto cannot be read", 1);
  EXPECT_EQ(FramesFitStatusText(1000, false), -3);
  EXPECT_EQ(main.panelText[3], "Drive /srv/auto cannot be read -68");
  EXPECT_EQ(FramesFitOnDisk(1000, false), -3);

  // 0 wanted: the auto-save amount; fewer than one frame count as one.
  p.lngFramesBefore = 300;
  p.lngFramesAfter = 200;
  Cam().CamVers.lngSequenceCount = 2;
  // The amount is (300 + 200) * 2 sequences = 1000 frames, which fits 100 times. With a sequence
  // count of 0 the product is 0 and is taken as one frame, so the same room gives 100000.
  RoomFor(100);
  EXPECT_EQ(FramesFitStatusText(0, false), 100);
  Cam().CamVers.lngSequenceCount = 0;
  EXPECT_EQ(FramesFitStatusText(0, false), 100000);
  EXPECT_EQ(FramesFitStatusText(-5, false), 100000);
  // Zero lines make a frame of no bytes; the answer is "no room" rather than a division by zero.
  App().gaCamPar(0, CP_NumLin) = 0;
  EXPECT_EQ(FramesFitOnDisk(10, false), -3);
  EXPECT_EQ(main.panelText[3], "Not enough disk space");
}

TEST_F(FileHelpers, EachFrameSourceBringsItsColourSettings) {
  auto& vers = Cam().CamVers;
  auto& log = neighbours->log.calls;
  vers.CameraType = 3;
  vers.gaFrameSourceParams[0] = {1, 1, 0, 1.1, 1.2, 1.3};
  ColourCardReader reader;
  FilesMod().gobjSdCardReader = &reader;
  // Setting the filter method is logged too, so the log is cleared after it to leave just the
  // entries of SelectFrameSource.
  neighbours->picture.SetBayerFilterMethod(2);
  log.clear();
  SelectFrameSource(FRAME_SOURCE_SD_CARD);
  const FrameSourceParams& sd = vers.gaFrameSourceParams[3];
  EXPECT_EQ(vers.gFrameSource, 3);
  EXPECT_EQ(sd.colorMode, 1);
  EXPECT_EQ(sd.bayerStart, 2);
  EXPECT_EQ(sd.redFactor, 1.0);
  EXPECT_EQ(sd.blueFactor, 1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"mnuHQcolor(shown,checked)", "ReadAndShowFrame(0,11)"}));

  RawHeader& h = FilesMod().RawHeader;
  h.ColorMode = 1;
  h.BayerFilterStart = 0x10003;  // the low 16 bits count
  h.BayerFilterRed = 0.9;
  h.CameraType = 6;
  log.clear();
  SelectFrameSource(FRAME_SOURCE_RAW_FILE);
  EXPECT_EQ(vers.gaFrameSourceParams[2].bayerStart, 3);
  EXPECT_EQ(vers.gaFrameSourceParams[2].redFactor, 0.9);
  EXPECT_EQ(log.front(), "mnuHQcolor(shown,checked)");
  // For a raw file the camera type in the file header decides: type 6 shows the colour menu, type
  // 3 resets the filter method and hides it, even though the header's ColorMode is still 1.
  h.CameraType = 3;
  log.clear();
  SelectFrameSource(FRAME_SOURCE_RAW_FILE);
  EXPECT_EQ(neighbours->picture.BayerFilterMethod(), 0);  // no colour camera
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 2),
            (std::vector<std::string>{"BayerFilterMethod(0)", "mnuHQcolor(hidden,unchecked)"}));

  SelectFrameSource(FRAME_SOURCE_BITMAP_FILES);
  // The values expected here equal those set for the camera in entry 0 at the start.
  EXPECT_EQ(vers.gaFrameSourceParams[1].colorMode, 1);
  EXPECT_EQ(vers.gaFrameSourceParams[1].greenFactor, 1.2);

  neighbours->main.rawMenuChecked = true;
  vers.CameraType = 7;
  neighbours->picture.SetBayerFilterMethod(1);
  log.clear();
  SelectFrameSource(FRAME_SOURCE_CAMERA);
  EXPECT_EQ(vers.gaFrameSourceParams[0].colorMode, 0);  // shown as raw
  EXPECT_EQ(log.front(), "mnuHQcolor(hidden,checked)");
  // The reader is a local object, so the module's pointer to it must be cleared before it goes out
  // of scope.
  FilesMod().gobjSdCardReader = nullptr;
}

// The loaded window is reloaded if the old or the new source is something other than the camera.
// Camera to camera does nothing, raw file to raw file still reloads, and a window that is not
// loaded is left alone.
TEST_F(FileHelpers, TheHistogramWindowIsReloadedWhenTheSourceChanges) {
  FakeForm plot("frmPlot");
  SelectFrameSource(FRAME_SOURCE_CAMERA);
  EXPECT_TRUE(plot.calls.empty());  // the camera again
  SelectFrameSource(FRAME_SOURCE_RAW_FILE);
  EXPECT_EQ(plot.calls, (std::vector<std::string>{"Unload", "Load", "Show()"}));
  plot.calls.clear();
  SelectFrameSource(FRAME_SOURCE_RAW_FILE);
  EXPECT_FALSE(plot.calls.empty());  // not the camera
  plot.calls.clear();
  SelectFrameSource(FRAME_SOURCE_CAMERA);
  EXPECT_FALSE(plot.calls.empty());
  plot.calls.clear();
  SelectFrameSource(FRAME_SOURCE_CAMERA);
  EXPECT_TRUE(plot.calls.empty());
  plot.loaded = false;
  SelectFrameSource(FRAME_SOURCE_RAW_FILE);
  EXPECT_TRUE(plot.calls.empty());
}

TEST_F(FileHelpers, SequenceEntriesTakeTheCamerasStoredTimeText) {
  neighbours->trigger.sequences = {{1, 20, 10, 11, 1.5e6}, {21, 20, 10, 31, 2.5e12}};
  int32_t v1 = 0, v2 = 0;
  std::string stamp = "15.12.2024 07:54:00";
  // The time text is stored first because FillSequenceHeader reads it back and splits it at the
  // blank into date and time.
  ASSERT_EQ(CamControl::DoMemoryRequest(0, Cam().gCommandPort, REQ_STORE_TIME_TEXT, v1, v2, stamp), 0);
  App().gAutoSaveSequence = 1;
  FillSequenceHeader(1, "", 20, 0, 31);
  const RawSequenceInfo& e = FilesMod().gaSeqHeaderWork.at(1);
  EXPECT_EQ(e.strDate, "15.12.2024");
  EXPECT_EQ(e.strTime, "07:54:00");
  EXPECT_EQ(e.NumberofFrames, 20);
  EXPECT_EQ(e.TriggerFrameNumber, 31);
  EXPECT_EQ(e.Reftime, 2.5e12);
  // The text is made from the reference time divided by a million: 2.5e12 becomes 2.5e6.
  EXPECT_EQ(e.strRefTime, vb::GeneralDate(2.5e6));
  EXPECT_EQ(FilesMod().RawHeader.Sequences.at(1).strDate, "15.12.2024");
  // The table has at least 16 entries although just entry 1 was filled.
  EXPECT_GE(FilesMod().RawHeader.Sequences.size(), 16u);

  stamp.clear();
  CamControl::DoMemoryRequest(0, Cam().gCommandPort, REQ_STORE_TIME_TEXT, v1, v2, stamp);
  FillSequenceHeader(0, "", 5, 0, 3);
  // Without a stored text the date becomes a single blank, not an empty string, while the time is
  // empty.
  EXPECT_EQ(FilesMod().gaSeqHeaderWork.at(0).strDate, " ");
  EXPECT_EQ(FilesMod().gaSeqHeaderWork.at(0).strTime, "");
}

TEST_F(FileHelpers, TheTriggerModuleGivesTheRecordedSequences) {
  TriggerModule module;
  Trig().gudtImageInfo.audtSeq[2] = SequenceLayout{};
  Trig().gudtImageInfo.audtSeq[2].lngFirstFrame = 41;
  Trig().gudtImageInfo.audtSeq[2].lngFrames = 20;
  Trig().gudtImageInfo.audtSeq[2].lngFramesBeforeTrigger = 10;
  Trig().gudtImageInfo.audtSeq[2].lngTriggerFrame = 51;
  Trig().gudtImageInfo.audtSeq[2].dblRefTime = 7.5;
  // Called through the TriggerDialog interface, with a 0-based index. An index of 16 gives an
  // entry without frames.
  const auto s = static_cast<TriggerDialog&>(module).RecordedSequence(2);
  EXPECT_EQ(s.lngFirstFrame, 41);
  EXPECT_EQ(s.lngFrames, 20);
  EXPECT_EQ(s.lngFramesBeforeTrigger, 10);
  EXPECT_EQ(s.lngTriggerFrame, 51);
  EXPECT_EQ(s.dblRefTime, 7.5);
  EXPECT_EQ(module.RecordedSequence(16).lngFrames, 0);
  // Trig() is state shared beyond this test, so the sequence written above is reset.
  ResetTriggerState();
}

TEST_F(FileHelpers, FileDatesSizesAndHeaderGeometry) {
  FilesMod().gstrLastRecFile = (recFolder / "last.rec").string();
  FilesMod().gdblLastRecFileSize = 5;
  // Asking for the date of the last recorded file also refreshes gdblLastRecFileSize: a missing
  // file turns the old 5 into 0, the ten characters written below turn it into 10.
  EXPECT_EQ(GetFileDateCreated(FilesMod().gstrLastRecFile), "");
  EXPECT_EQ(FilesMod().gdblLastRecFileSize, 0);
  std::ofstream(recFolder / "last.rec") << "0123456789";
  EXPECT_FALSE(GetFileDateCreated(FilesMod().gstrLastRecFile).empty());
  EXPECT_EQ(FilesMod().gdblLastRecFileSize, 10);

  RawHeader& h = FilesMod().RawHeader;
  h.NumberOfSequences = 2;
  // The table must be sized before Sequences[1] is written.
  EnsureSequenceTable(h);
  h.Sequences[1].NumberofFrames = 7;
  h.FrameWidthInPixel = 0;
  CheckHeaderGeometry("take.rec");
  EXPECT_EQ(neighbours->main.panelText[3], "take.rec - file header: invalid frame geometry!");
  // The sequences are taken over even though the geometry is invalid, with one entry more than
  // NumberOfSequences: 2 gives 3.
  ASSERT_EQ(FilesMod().gaRecFileSequences.size(), 3u);
  EXPECT_EQ(FilesMod().gaRecFileSequences[1].NumberofFrames, 7);
  h.FrameWidthInPixel = 64;
  h.FrameHeightInPixel = 32;
  // A valid geometry also clears the message left by the failed check.
  CheckHeaderGeometry("take.rec");
  EXPECT_EQ(neighbours->main.panelText[3], "");
}

}  // namespace

#include "FileHelpersTest.moc"
