// The endurance form's record test with the real main window and the
// program's own forms and modules, against the emulated camera 7500 behind
// the grabber library itself (an emulated interface on 127.0.0.174). The
// program's timers run on Qt's event loop: the form's scheduler ticks while
// the main window's recording loop yields, as in the running program.

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "UiTest.h"
#include "channel/QtWaitService.h"
#include "endurance/TestLoopView.h"
#include "forms/FormRegistry.h"
#include "log/WriteLog.h"
#include "program/ProgramForms.h"
#include "tests/MainGbitFixture.h"

namespace {

using namespace qv::ui::testing;

constexpr int16_t kItemTestLoop = 17;

class EnduranceGbitTest : public MainGbitFixture {
 protected:
  void SetUp() override {
    MainGbitFixture::SetUp();
    StartCamera("127.0.0.174", 0xC4, "7500");
    KeepMemoryWordOfAnEarlierSession();
    const auto program = root / "program";
    std::filesystem::create_directories(program);
    App().gstrAppPath = program.string();
    App().gstrDataPath = dataFolder.string();
    App().gstrLogFile = (dataFolder / "qktest.log").string();
    // The series of settings files: one file, the set the camera has.
    WriteFile(program / "Kestra6_1.cam", "[test/755x]\r\nLineLen=256\r\nNumLin=64\r\nFrameRate=1000\r\n");
    // Ten recordings of 800 ms with the file, then the next file (there is
    // none); ten frames of each checked.
    WriteFile(dataFolder / "testloop.ini",
              "[record test]\r\n"
              "time for recording=800\r\n"
              "max time for waiting end of recording=30000\r\n"
              "max nr of frames to check timestamp=10\r\n"
              "number of recording cycles before changing geo=10\r\n"
              "checkbox change geo after cycles=1\r\n"
              "checkbox repeat geo changes=0\r\n"
              "checkbox check timestamps=1\r\n"
              "checkbox check negative timestamps=0\r\n"
              "checkbox stop on meker error=0\r\n"
              "checkbox stop on wrong IIF=0\r\n"
              "[general]\r\n"
              "checkbox stop on any error=0\r\n");
    forms = std::make_unique<ProgramForms>(form);
    InstallNeighbours(forms->AsNeighbours());
    App().gbolfrmMainLoaded = -1;
    form.Load();
    form.Show(nullptr);
    ASSERT_EQ(form.InitGrabberCamera(false, 3, true), 0);
    ASSERT_EQ(Cam().CamVers.CameraType, 6);
    modWritelog::SetCounterSource(
        [] {
          return std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
        },
        1000000);
    CamControl::InstallWaitService(&waits);
  }
  void TearDown() override {
    if (Form* loop = Forms().Find("frmTestLoop")) loop->Unload();
    CamControl::InstallWaitService(nullptr);
    CloseCamera();
    InstallNeighbours({});
    forms.reset();
    form.Unload();
    modWritelog::SetCounterSource({}, 0);
    MainGbitFixture::TearDown();
  }
  std::vector<std::string> ResultLines(const std::string& file) const {
    std::ifstream in(dataFolder / file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static int LinesWith(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& line : lines) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  QtWaitService waits;
  std::unique_ptr<ProgramForms> forms;
};

// Ten recordings with the settings file; the camera moves the time stamp of
// frame 5 of the fourth one by 40 counts and gives frame 1 (the frame the
// read-back shows) of the seventh a wrong image marker. The series ends at
// the missing second file.
TEST_F(EnduranceGbitTest, TenRecordCyclesCountOneTimeStampAndOneMarkerErrorAndWriteTheirLines) {
  form.handleTestMnu(kItemTestLoop);
  auto* loopForm = dynamic_cast<TestLoopForm*>(Forms().Find("frmTestLoop"));
  ASSERT_NE(loopForm, nullptr);
  TestLoop* loop = loopForm->Model();
  ASSERT_NE(loop, nullptr);
  QWidget* loopWindow = loopForm->Widget();
  ASSERT_EQ(loop->values[6], 800);

  // The camera's knobs by the recordings checked so far.
  TestResults& results = loop->Results();
  int knobsFor = -1;
  bool shot = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    const int done = results.lngRecCycles;
    if (done != knobsFor) {
      nvi::EmuPictureKnobs knobs;
      if (done == 3) knobs.stampShift[5] = 40;
      if (done == 6) knobs.marker[1] = 0x0BADF00Du;
      emulatedCamera->SetPicture(knobs);
      knobsFor = done;
    }
    if (done == 5 && !shot && loop->Record().lngRecState == 5 && App().gActionState == ACTION_RECORD) {
      shot = true;
      form.Sync();
      Screenshot(form.Widget(), "frmMain-endurance-recording");
      Screenshot(loopWindow, "frmTestLoop-endurance-recording");
    }
  });
  watcher.start(10);

  ASSERT_TRUE(Press(loopWindow, "chkRecord"));
  EXPECT_TRUE(WaitUntil([&] { return loop->Record().lngRecState == 0 && form.RecordProgress() == 0; }, 240000));
  watcher.stop();

  EXPECT_EQ(loop->Controls().Text("lblTestStatus", 1), "END_NO_NEXT_CAMFILE");
  EXPECT_EQ(loop->Controls().Value("chkRecord"), 0);
  EXPECT_EQ(results.lngRecCycles, 10);
  EXPECT_EQ(results.lngRecTsErrors, 1);
  EXPECT_EQ(results.lngRecMarkerErrors, 1) << "the marker error of one recording counts in that one only";
  EXPECT_EQ(results.lngRecReadErrors, 0);
  ASSERT_EQ(loop->lstWrongTs.items.size(), 1u);
  EXPECT_EQ(loop->lstWrongTs.items[0].substr(0, 7), "00005  ");
  EXPECT_TRUE(shot);

  const std::vector<std::string> lines = ResultLines("ct_10-00-C4.txt");
  EXPECT_EQ(LinesWith(lines, "Start RECording-test, "), 1);
  EXPECT_EQ(LinesWith(lines, "REC: left/top="), 2);
  EXPECT_EQ(LinesWith(lines, " 4 cycles,  result: 40 timestamps checked, 1 wrong, 4 cycles total"), 1);
  EXPECT_EQ(LinesWith(lines, " 6 cycles,  result: all OK; 10 cycles total"), 1);
  EXPECT_EQ(LinesWith(lines, "REC ended with: left/top="), 1);
}

}  // namespace
