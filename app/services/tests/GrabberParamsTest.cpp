/*
 * Tests setting grabber parameters, the key filters, the automatic saving of sequences, and the
 * exit and reconnect paths. The library entry kgrab_setparam is replaced by a fake that keeps its
 * calls and hands out prepared results; the neighbours are fakes too and log their calls in order.
 * AutoSaveTest and ExitPathTest build on GrabberParamsTest and so share its log file and the
 * replaced entry. Most checks concern what must still happen, or must no longer happen, after a
 * step fails.
 */
#include <gtest/gtest.h>

#include "AppState.h"
#include "exit/ExitPath.h"
#include "flat/FlatApis.h"
#include "grabber/GrabberParams.h"
#include "ini/IniFile.h"
#include "log/LogFlags.h"
#include "testing/FakeNeighbours.h"
#include "testing/ServicesFixture.h"

namespace {

// A recording stand-in for the grabber library's kgrab_setparam.
struct SetParamCall {
  std::string name, value;
  int32_t device;
};
// Globals, since the replaced entry is a plain function pointer and cannot carry an object; SetUp
// clears them so that tests do not see each other's calls.
std::vector<SetParamCall> g_setParamCalls;
std::deque<int32_t> g_setParamResults;

int32_t FakeSetParam(const char* name, const char* value, int32_t device) {
  g_setParamCalls.push_back({name, value, device});
  // Without a prepared result each call succeeds with 0.
  if (g_setParamResults.empty()) return 0;
  int32_t result = g_setParamResults.front();
  g_setParamResults.pop_front();
  return result;
}

class GrabberParamsTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    g_setParamCalls.clear();
    g_setParamResults.clear();
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&FakeSetParam));
    App().gstrLogFile = (dataFolder / "qktest.log").string();
    App().frmLog.Form_Load();
  }
  void TearDown() override {
    // The entry outlives the fixture, so it has to be taken out here or later tests would still
    // reach the fake.
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
    ServicesFixture::TearDown();
  }
  FakeNeighbours fakes;
};

TEST_F(GrabberParamsTest, SetParamPassesDecimalTextAndLogsFailures) {
  g_setParamResults = {-75};
  EXPECT_EQ(KGRAB::SetGrabberParam("LineLen", 512), -75);
  ASSERT_EQ(g_setParamCalls.size(), 1u);
  EXPECT_EQ(g_setParamCalls[0].value, "512");
  ASSERT_EQ(App().frmLog.Lines().size(), 1u);
  // A failure is logged even with no log flag set. A success needs LOG_DEBUG, and its 0 is written
  // with a blank for the sign.
  EXPECT_EQ(App().frmLog.Lines()[0], "0,000  kgrab_setparam (LineLen,512, 0), lngRC = -75");
  EXPECT_FALSE(std::filesystem::exists(dataFolder / "qktest.log"));  // gLogFlags 0: the window only
  KGRAB::SetGrabberParam("NumLin", 100);                             // success, no flag: no line
  EXPECT_EQ(App().frmLog.Lines().size(), 1u);
  App().gLogFlags = LOG_DEBUG;
  KGRAB::SetGrabberParam("NumLin", -4);
  EXPECT_EQ(App().frmLog.Lines().back(), "0,000  kgrab_setparam (NumLin,-4, 0), lngRC =  0");
  EXPECT_TRUE(std::filesystem::exists(dataFolder / "qktest.log"));
}

TEST_F(GrabberParamsTest, ClockBaseScaled) {
  EXPECT_EQ(KGRAB::GetClockBaseScaled(), 1006);
  fakes.camera.modeFactor = 2;
  EXPECT_EQ(KGRAB::GetClockBaseScaled(), 2012);
  fakes.camera.modeFactor = 1;
  KGRAB::SetClockBase(50000);
  // The base is multiplied by 1.001, so 50000 gives 50050. The mode factor comes on top, which
  // doubled the first value above.
  EXPECT_EQ(KGRAB::GetClockBaseScaled(), 50050);
  KGRAB::SetClockBase(120000);
  EXPECT_EQ(KGRAB::GetClockBaseScaled(), 120120);
  KGRAB::SetClockBase(2500);  // 2502.5 to even
  EXPECT_EQ(KGRAB::GetClockBaseScaled(), 2502);
}

TEST_F(GrabberParamsTest, KeyFilters) {
  struct Case {
    int16_t key;
    bool integerOnly;
    int16_t result;
  } cases[] = {{'.', false, ','}, {',', false, ','}, {'.', true, 0}, {',', true, 0},
               {'7', true, '7'},  {8, true, 8},      {'a', false, 0}};
  int beeps = 0;
  for (const Case& c : cases) {
    int16_t key = c.key;
    EXPECT_EQ(KGRAB::KeyAsciiDecimal(key, c.integerOnly), c.result) << c.key;
    EXPECT_EQ(key, c.result);
    // A refused key becomes 0, both as the result and in the caller's variable, and gives exactly
    // one beep.
    if (c.result == 0) ++beeps;
    EXPECT_EQ(ui.Beeps(), beeps);
  }
  int16_t key = '.';
  EXPECT_EQ(KGRAB::KeyAsciiDecimalChars(key), '.');
  key = '.';
  EXPECT_EQ(KGRAB::KeyAsciiDigitsOnly(key), 0);
  EXPECT_EQ(key, 0);
  key = '5';
  EXPECT_EQ(KGRAB::KeyAsciiDigitsOnly(key), '5');
  EXPECT_EQ(KGRAB::ResizeAllowed(1, -1), 0);
  EXPECT_EQ(KGRAB::ResizeAllowed(0, 0), -1);
  EXPECT_EQ(KGRAB::ResizeAllowed(2, 5), 0);
  EXPECT_EQ(KGRAB::GetEmptyText(19200), "");
}

class AutoSaveTest : public GrabberParamsTest {
 protected:
  // Sets everything a save run needs: saving on, a last action other than a load, and three
  // sequences. Each test then changes only what it is about.
  void SetUp() override {
    GrabberParamsTest::SetUp();
    App().gaLangText[0][11] = "text11";
    App().gaLangText[0][12] = "text12";
    App().gstrMsgTitle = "Tachyra";
    App().gLastAction = 2;
    fakes.files.autoSaveMode = 1;
    fakes.trigger.sequenceCount = 3;
  }
  int16_t flag = 0;
};

TEST_F(AutoSaveTest, OffOrAfterALoadDoesNothing) {
  fakes.files.autoSaveMode = 0;
  EXPECT_FALSE(KGRAB::RunAutoSaveAction(flag));
  fakes.files.autoSaveMode = 1;
  // A last action of 0 stands for a load; saving then would write loaded pictures again.
  App().gLastAction = 0;
  EXPECT_FALSE(KGRAB::RunAutoSaveAction(flag));
  EXPECT_TRUE(fakes.log.calls.empty());
}

TEST_F(AutoSaveTest, EverySequenceSavedWithTheSliderDisabledAroundEach) {
  EXPECT_TRUE(KGRAB::RunAutoSaveAction(flag));
  // The slider is released after each save and not just at the end, so it is disabled and enabled
  // three times. The save mode is set once before the first.
  EXPECT_EQ(fakes.log.calls,
            (std::vector<std::string>{"SaveMode(1)", "hsbFrame.Enabled(0)", "AutoSave(0,0)", "hsbFrame.Enabled(1)",
                                      "hsbFrame.Enabled(0)", "AutoSave(0,10)", "hsbFrame.Enabled(1)",
                                      "hsbFrame.Enabled(0)", "AutoSave(0,20)", "hsbFrame.Enabled(1)"}));
  EXPECT_EQ(App().gLastAction, 2);
  EXPECT_EQ(App().gAutoSaveSequence, 2);
}

TEST_F(AutoSaveTest, StopsAtTheFirstFailureAndReportsIt) {
  struct Case {
    std::deque<int32_t> results;
    size_t saves;
    // A null text means the run stops without a message: -2 ends it silently, -3 shows text 11,
    // and a 1 from the last sequence shows text 12.
    const char* text;
  } cases[] = {{{0, -3, 0}, 2, "text11"}, {{0, -2, 0}, 2, nullptr}, {{0, 0, 1}, 3, "text12"}};
  for (const Case& c : cases) {
    fakes.log.calls.clear();
    fakes.files.saveResults = c.results;
    // Set again for each case, since a run that finds 0 here does nothing and would hide the
    // result being tested.
    App().gLastAction = 2;
    if (c.text) ExpectBox(c.text, 1);
    EXPECT_FALSE(KGRAB::RunAutoSaveAction(flag));
    size_t saves = std::count_if(fakes.log.calls.begin(), fakes.log.calls.end(),
                                 [](const std::string& s) { return s.rfind("AutoSave", 0) == 0; });
    EXPECT_EQ(saves, c.saves);
  }
  // Two of the three cases show a box, which confirms that the -2 case stayed silent.
  ASSERT_EQ(ui.Boxes().size(), 2u);
  EXPECT_EQ(ui.Boxes()[0].style, 48u);
  EXPECT_EQ(ui.Boxes()[0].title, "Tachyra");
}

TEST_F(AutoSaveTest, AOneGoesOnSinceOnlyTheLastSequenceClosesTheFile) {
  // A 1 counts as a failure only when it comes from the last sequence; here it comes from the
  // first, and all three are saved without a message.
  fakes.files.saveResults = {1, 0, 0};
  EXPECT_TRUE(KGRAB::RunAutoSaveAction(flag));
  EXPECT_EQ(std::count_if(fakes.log.calls.begin(), fakes.log.calls.end(),
                          [](const std::string& s) { return s.rfind("AutoSave", 0) == 0; }),
            3);
  EXPECT_TRUE(ui.Boxes().empty());
}

class ExitPathTest : public GrabberParamsTest {
 protected:
  void SetUp() override {
    GrabberParamsTest::SetUp();
    App().gstrAppExeName = "Tachyra";
    // These two sizes return further down as the LineLen and NumLin values sent to the grabber.
    App().gaCamPar(0, CP_LineLen) = 1280;
    fakes.camera.numLin = 1024;
    App().gstrCamFile = "/data/CORVA.CAM";
    App().gstrDataPath = "/data";
  }
  // The order matters: the shown frame is let go before the serial channel and the grabber are
  // closed. Exit and reconnect both begin with these calls.
  const std::vector<std::string> kDisconnect = {"SetShownFramePtr(0)", "ReadAndShowFrame(0,6)",
                                                "CloseCameraLinkSerial(3)", "CloseGrabber(0,0)"};
};

TEST_F(ExitPathTest, ExitRunsOnceAndLogsTheProgramName) {
  KGRAB::ExitApplication();
  KGRAB::ExitApplication();
  std::vector<std::string> expected = kDisconnect;
  expected.push_back("CloseSdCardReader");
  EXPECT_EQ(fakes.log.calls, expected);
  // Exit turns this flag on itself; with no flag set, the log line would reach only the window and
  // not the file.
  EXPECT_NE(App().gLogFlags & LOG_GRAB, 0);
  std::string log = ReadFile(dataFolder / "qktest.log");
  EXPECT_NE(log.find("exit Tachyra\r\n"), std::string::npos);
  // The first and the last place found are the same, so the line was written once although exit
  // was called twice.
  EXPECT_EQ(log.find("exit Tachyra"), log.rfind("exit Tachyra"));
}

TEST_F(ExitPathTest, ExitLetsTheCameraLockGo) {
  // The lock is shared between processes, so the process id keeps test runs at the same time from
  // blocking each other.
  std::string mac = "00-50-C2-EE-00-" + std::to_string(::getpid());
  ASSERT_NE(IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, mac), 0);
  KGRAB::ExitApplication();
  EXPECT_EQ(App().cameraLock.handle, 0);
  // Letting go again when nothing is held gives 0, which shows that exit has released the lock
  // already.
  EXPECT_EQ(IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, ""), 0);
}

TEST_F(ExitPathTest, ReconnectOpensSetsTheFrameSizeAndAlwaysInitialisesTheSerialChannel) {
  EXPECT_EQ(KGRAB::ReconnectGrabber(0), 0);
  EXPECT_TRUE(fakes.frames.reconnected);
  std::vector<std::string> expected = kDisconnect;
  expected.push_back("OpenGrabber(/data/CORVA.CAM;test/755x;/data/hpxgb.ini,0,101)");
  expected.push_back("InitCameraLinkSerial(3)");
  expected.push_back("SendString(3,:AN)");
  EXPECT_EQ(fakes.log.calls, expected);
  ASSERT_EQ(g_setParamCalls.size(), 2u);
  EXPECT_EQ(g_setParamCalls[0].name + "=" + g_setParamCalls[0].value, "LineLen=1280");
  EXPECT_EQ(g_setParamCalls[1].name + "=" + g_setParamCalls[1].value, "NumLin=1024");

  fakes.log.calls.clear();
  g_setParamCalls.clear();
  fakes.frames.openResult = -500;
  // A failed open returns its own code and skips the frame size, but the serial channel is still
  // set up, so the camera can be talked to without a working grabber.
  EXPECT_EQ(KGRAB::ReconnectGrabber(0), -500);
  EXPECT_TRUE(g_setParamCalls.empty());
  EXPECT_EQ(fakes.log.calls.back(), "SendString(3,:AN)");

  fakes.frames.openResult = 0;
  g_setParamResults = {-75};
  EXPECT_EQ(KGRAB::ReconnectGrabber(0), -75);
  // The first failing parameter ends the setup, and its code becomes the result.
  EXPECT_EQ(g_setParamCalls.size(), 1u);  // NumLin is not set after LineLen failed
}

TEST_F(ExitPathTest, DisconnectForgetsTheSetsOnlyWhenAsked) {
  App().gaCamParSetIndex = {{{2, 0, 1, 3}, {1, 2, 3, 4}}};
  App().gintCamTypeCount = 2;
  App().gCamParSetCount = 3;
  // With 1 the camera types and parameter sets survive the disconnect; only 0 clears the index
  // table and both counts.
  KGRAB::DisconnectCamera(1);
  EXPECT_EQ(App().gaCamParSetIndex[1][3], 4);
  EXPECT_EQ(App().gintCamTypeCount, 2);
  KGRAB::DisconnectCamera(0);
  for (const auto& row : App().gaCamParSetIndex)
    for (int16_t v : row) EXPECT_EQ(v, 0);
  EXPECT_EQ(App().gintCamTypeCount, 0);
  EXPECT_EQ(App().gCamParSetCount, 0);
}

}  // namespace
