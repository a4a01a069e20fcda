// The endurance form's tests with the real main window and the
// program's own forms and modules, against the emulated camera 7500 behind
// the grabber library itself (emulated interfaces on 127.0.0.174, 175 and 177). The
// program's timers run on Qt's event loop: the form's scheduler ticks while
// the main window's recording loop yields, as in the running program.

#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "UiTest.h"
#include "endurance/TestLoopView.h"
#include "tests/ProgramGbitFixture.h"

namespace {

using namespace qv::ui::testing;

constexpr int16_t kItemTestLoop = 17;

class EnduranceGbitTest : public ProgramGbitFixture {
 protected:
  void SetUp() override {
    ProgramGbitFixture::SetUp();
    // The series of settings files: one file, the set the camera has.
    WriteFile(programFolder / "Kestra6_1.cam", "[test/755x]\r\nLineLen=256\r\nNumLin=64\r\nFrameRate=1000\r\n");
  }
  void TearDown() override {
    if (Form* loop = Forms().Find("frmTestLoop")) loop->Unload();
    ProgramGbitFixture::TearDown();
  }
  // The parameter file `ini` in the data folder, then the form opened from
  // the service menu; null (and a failure) when it is not there.
  TestLoop* OpenForm(const std::string& ini) {
    WriteFile(dataFolder / "testloop.ini", ini);
    form.handleTestMnu(kItemTestLoop);
    loopForm = dynamic_cast<TestLoopForm*>(Forms().Find("frmTestLoop"));
    EXPECT_NE(loopForm, nullptr);
    return loopForm != nullptr ? loopForm->Model() : nullptr;
  }
  // Both windows show their models as they are now (a step that lets
  // messages run shows its changes when it has returned).
  void ShowModels() {
    form.Sync();
    if (auto* view = qobject_cast<ServiceFormView*>(loopForm->Widget())) view->Refresh();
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

  TestLoopForm* loopForm = nullptr;
};

// The record test's parameters of both cases: recordings of `ms` with the
// settings file, `recordings` of them, then the next file (there is none);
// ten frames of each checked.
std::string RecordParams(int ms, int recordings) {
  return "[record test]\r\n"
         "time for recording=" + std::to_string(ms) + "\r\n"
         "max time for waiting end of recording=30000\r\n"
         "max nr of frames to check timestamp=10\r\n"
         "number of recording cycles before changing geo=" + std::to_string(recordings) + "\r\n"
         "checkbox change geo after cycles=1\r\n"
         "checkbox repeat geo changes=0\r\n"
         "checkbox check timestamps=1\r\n"
         "checkbox check negative timestamps=0\r\n"
         "checkbox stop on meker error=0\r\n"
         "checkbox stop on wrong IIF=0\r\n"
         "[general]\r\n"
         "checkbox stop on any error=0\r\n"
         "toggle between live & recording after cycles=1\r\n";
}

// What a label paints: its text at each paint event, a text repeated once,
// and the texts painted while the main window's live loop runs. A label
// whose text changes while its window is not painted shows nothing of the
// change, as on the screen.
class PaintedTexts : public QObject {
 public:
  explicit PaintedTexts(QLabel& label) : m_label(label) { label.installEventFilter(this); }
  ~PaintedTexts() override { m_label.removeEventFilter(this); }
  const std::vector<std::string>& Texts() const { return m_texts; }
  bool PaintedInLive(const std::string& text) const {
    return std::find(m_inLive.begin(), m_inLive.end(), text) != m_inLive.end();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_label && event->type() == QEvent::Paint) {
      const std::string now = m_label.text().toStdString();
      if (m_texts.empty() || m_texts.back() != now) m_texts.push_back(now);
      if (App().gbolLiveLoopActive != 0 && !PaintedInLive(now)) m_inLive.push_back(now);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QLabel& m_label;
  std::vector<std::string> m_texts;
  std::vector<std::string> m_inLive;
};

// The live test alone, watched on the screen: every state of a cycle is
// painted on the form while the cycle runs (the labels' texts as they were
// painted, not the labels' nor the model's texts), in the order the cycle
// takes them, and the cycle's elapsed time grows on it.
TEST_F(EnduranceGbitTest, TheFormShowsEachStateOfALiveCycleWhileItRuns) {
  ASSERT_NO_FATAL_FAILURE(Connect("127.0.0.177", 0xC7));
  TestLoop* loop = OpenForm(
      "[live test]\r\n"
      "wait [ms] before reset=300\r\n"
      "wait [ms] after reset=300\r\n"
      "cycle time for Live1=300\r\n"
      "cycle time for Live2=300\r\n"
      "checkbox no reset in cycle=0\r\n"
      "checkbox change geo after cycles=0\r\n"
      "checkbox change fps after cycles=0\r\n"
      "[general]\r\n"
      "checkbox stop on any error=0\r\n");
  ASSERT_NE(loop, nullptr);
  QWidget* loopWindow = loopForm->Widget();
  auto* status = FindAs<QLabel>(loopWindow, "lblTestStatus", 0);
  auto* elapsed = FindAs<QLabel>(loopWindow, "lblCycleCnt", 0);
  ASSERT_NE(status, nullptr);
  ASSERT_NE(elapsed, nullptr);
  ASSERT_TRUE(loopWindow->isVisible());
  PaintedTexts statusPaints(*status);
  PaintedTexts elapsedPaints(*elapsed);
  ASSERT_TRUE(Press(loopWindow, "chkResetLive", 0));
  const auto& live = loop->Results().alngLiveCount;
  EXPECT_TRUE(WaitUntil([&] { return live[TestResults::LIVE_CYCLES][TestResults::ALL] >= 2; }, 60000));
  ASSERT_TRUE(Press(loopWindow, "chkResetLive", 0));

  // One whole cycle as the form showed it.
  const std::vector<std::string> cycle = {"WAIT BEFORE RESET", "RESET CAMERA", "WAIT AFTER RESET",
                                          "LIVE CYCLE 1",      "WAIT AFTER LIVE", "LIVE CYCLE 2"};
  const std::vector<std::string>& shown = statusPaints.Texts();
  std::string seen;
  for (const auto& text : shown) seen += text + "; ";
  const auto first = std::find(shown.begin(), shown.end(), cycle.front());
  ASSERT_NE(first, shown.end()) << seen;
  ASSERT_GE(shown.end() - first, static_cast<std::ptrdiff_t>(cycle.size())) << seen;
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(cycle.size())), cycle) << seen;
  // A live period's state was on the screen while the period ran.
  EXPECT_TRUE(statusPaints.PaintedInLive("LIVE CYCLE 1")) << seen;
  EXPECT_TRUE(statusPaints.PaintedInLive("LIVE CYCLE 2")) << seen;
  // The elapsed time rose on the form in steps of 100 ms within a cycle.
  std::vector<int> times;
  for (const auto& text : elapsedPaints.Texts()) times.push_back(QString::fromStdString(text).toInt());
  int rises = 0;
  for (size_t i = 1; i < times.size(); ++i) rises += times[i] > times[i - 1] ? 1 : 0;
  EXPECT_GE(rises, 8) << "the cycle's elapsed time did not follow on the form";
  EXPECT_EQ(live[TestResults::LIVE_OK][TestResults::ALL], live[TestResults::LIVE_CYCLES][TestResults::ALL]);
}

// Ten recordings with the settings file; the camera moves the time stamp of
// frame 5 of the fourth one by 40 counts and gives frame 1 (the frame the
// read-back shows) of the seventh a wrong image marker. The series ends at
// the missing second file.
TEST_F(EnduranceGbitTest, TenRecordCyclesCountOneTimeStampAndOneMarkerErrorAndWriteTheirLines) {
  ASSERT_NO_FATAL_FAILURE(Connect("127.0.0.174", 0xC4));
  TestLoop* loop = OpenForm(RecordParams(800, 10));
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
      ShowModels();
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

// Both tests, one cycle each by turns (the first live series has a cycle
// more): short live cycles with the camera's reset, and recordings. The
// first turn to the record test begins the series of settings files, so
// the first recording is made with the first file, four with it, then the
// series ends; the live test is switched off before its next cycle.
TEST_F(EnduranceGbitTest, LiveAndRecordCyclesTakeTurnsWithTheRealMainWindow) {
  ASSERT_NO_FATAL_FAILURE(Connect("127.0.0.175", 0xC5));
  TestLoop* loop = OpenForm(RecordParams(600, 4) +
                            "[live test]\r\n"
                            "wait [ms] before reset=200\r\n"
                            "wait [ms] after reset=300\r\n"
                            "cycle time for Live1=300\r\n"
                            "cycle time for Live2=300\r\n"
                            "checkbox no reset in cycle=0\r\n"
                            "checkbox change geo after cycles=0\r\n"
                            "checkbox change fps after cycles=0\r\n");
  ASSERT_NE(loop, nullptr);
  QWidget* loopWindow = loopForm->Widget();
  TestResults& results = loop->Results();
  bool shot = false;
  std::string firstRecordingSetting = "none";
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (firstRecordingSetting == "none" && form.Model().glngCameraRecordState != 0)
      firstRecordingSetting = loop->Controls().Text("lblSetting");
    if (!shot && results.lngRecCycles >= 1 && loop->Live().lngLiveState == 4 && App().gbolLiveLoopActive != 0) {
      shot = true;
      ShowModels();
      Screenshot(form.Widget(), "frmMain-endurance-live");
      Screenshot(loopWindow, "frmTestLoop-endurance-both");
    }
  });
  watcher.start(10);

  ASSERT_TRUE(Press(loopWindow, "chkResetLive", 0));
  ASSERT_TRUE(Press(loopWindow, "chkRecord"));
  EXPECT_TRUE(WaitUntil(
      [&] { return loop->Controls().Value("chkRecord") == 0 && loop->Live().lngLiveState == 1; }, 240000));
  ASSERT_TRUE(Press(loopWindow, "chkResetLive", 0));
  watcher.stop();

  EXPECT_EQ(loop->Controls().Text("lblTestStatus", 1), "END_NO_NEXT_CAMFILE");
  EXPECT_EQ(firstRecordingSetting, "Kestra6_1.cam");
  EXPECT_EQ(results.lngRecCycles, 4);
  EXPECT_EQ(results.lngRecTsErrors, 0);
  EXPECT_EQ(results.lngRecReadErrors, 0);
  const auto& live = results.alngLiveCount;
  EXPECT_EQ(live[TestResults::LIVE_OK][TestResults::ALL], 5);
  EXPECT_EQ(live[TestResults::LIVE_CYCLES][TestResults::ALL], 5);
  EXPECT_TRUE(shot);

  const std::vector<std::string> lines = ResultLines("ct_10-00-C5.txt");
  EXPECT_EQ(LinesWith(lines, "Start LIVe-test, "), 1);
  EXPECT_EQ(LinesWith(lines, "Start RECording-test, "), 1);
  EXPECT_EQ(LinesWith(lines, "LIV: left/top="), 4);
  EXPECT_EQ(LinesWith(lines, " 2 cycles,  100 % ok"), 1);
  EXPECT_EQ(LinesWith(lines, "REC: left/top="), 4);
  EXPECT_EQ(LinesWith(lines, " 1 cycles,  result: all OK; 4 cycles total"), 1);
  EXPECT_EQ(LinesWith(lines, "REC ended with: "), 1);
  EXPECT_EQ(LinesWith(lines, "LIV ended after:  5 cycles,  100 % ok"), 1);
}

}  // namespace
