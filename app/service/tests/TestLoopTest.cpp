#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "TestLoop.h"
#include "TestLoopView.h"
#include "UiTest.h"
#include "ini/IniFile.h"
#include "readout/FramesState.h"
#include "requests/RemoteCamera.h"
#include "state/ImageGeometry.h"
#include "testing/CamFixture.h"
#include "testing/EmulatedCameraFixture.h"
#include "vb/VbDate.h"

namespace {

using namespace qv::ui::testing;

// The endurance test form's code on a fresh data folder, a 1280 x 1024 frame
// of a camera with geometry steps 16 x 2 and a smallest window of 128 x 10.
class TestLoopTest : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    App().gstrDataPath = dataFolder.string();
    Cam().glngLineLen = 1280;
    Cam().glngNumLin = 1024;
    CamControl::AccessImageWidth(1, 1280);  // the frame source's steps become 1
    CamControl::AccessImageHeight(1, 1024);
    CamControl::AccessImagePar4(0, 0, 16);
    CamControl::AccessImagePar4(0, 1, 2);
    CamControl::AccessMinImageSize(1, 0, 128);
    CamControl::AccessMinImageSize(1, 1, 10);
    Readout() = FramesState{};
  }
  void TearDown() override {
    form.reset();
    windowForm.Unload();
    Readout() = FramesState{};
    App().gTestLoopActive = false;
    CamFixture::TearDown();
  }
  void Open() {
    form = std::make_unique<TestLoop>();
    form->Form_Load();
  }
  SetupControls& C() { return form->Controls(); }
  std::string Ini() const { return (dataFolder / "testloop.ini").string(); }
  // The ini file as Python reads it: the raw line "key=value" is in the section.
  bool PythonHasLine(const std::string& section, const std::string& line) const {
    const std::string command =
        "python3 -c \"import sys\nsection=None\nfound=False\nfor raw in open(sys.argv[1], encoding='latin-1'):\n"
        "  l=raw.rstrip('\\r\\n')\n  if l.startswith('['): section=l[1:-1]\n"
        "  elif section==sys.argv[2] and l==sys.argv[3]: found=True\nsys.exit(0 if found else 1)\" '" +
        Ini() + "' '" + section + "' '" + line + "'";
    return std::system(command.c_str()) == 0;
  }
  void Edit(int index, const std::string& text) {
    C().SetText("txtParams", index, text);
    C().LostFocus("txtParams", index);
  }

  std::unique_ptr<TestLoop> form;
  TestLoopForm windowForm;
};

TEST_F(TestLoopTest, AFreshFolderShowsTheDefaultsAndEditsAreStoredByTheirKeys) {
  Open();
  const char* defaults[] = {"2000", "5000", "2500", "128", "128", "0",  "5000", "5000",   "1", "100", "1", "1",
                            "144",  "32",   "0",    "1",   "1234", "1000", "0", "100000", "1", "2000", "25"};
  for (int i = 0; i < TestLoop::kParams; ++i) {
    if (i >= 14 && i <= 17) continue;  // limited to the frame
    EXPECT_EQ(C().Text("txtParams", i), defaults[i]) << i;
  }
  EXPECT_EQ(C().Value("chkNoReset"), 0);
  EXPECT_FALSE(std::filesystem::exists(Ini()));
  Edit(0, "2000");
  C().SetValue("chkNoReset", 1);
  C().SetValue("chkResetLive", 3, 1);
  C().SetValue("chkChangeGeo", 1);
  C().SetValue("chkStopImageMarker", 1);
  Edit(22, "30");
  EXPECT_TRUE(PythonHasLine("live test", "wait [ms] after reset=2000"));
  // The check boxes go out as " 1"; the application's ini writer stores
  // values without their leading blanks.
  EXPECT_TRUE(PythonHasLine("live test", "checkbox no reset in cycle=1"));
  EXPECT_TRUE(PythonHasLine("live test", "checkbox change geo after cycles=1"));
  EXPECT_TRUE(PythonHasLine("record test", "checkbox change geo after cycles=1"));
  EXPECT_TRUE(PythonHasLine("record test", "checkbox stop on meker error=1"));
  EXPECT_TRUE(PythonHasLine("record test", "wait [sec] for SD writing abort=30"));
  // An emptied box shows and saves "0".
  Edit(5, "");
  EXPECT_EQ(C().Text("txtParams", 5), "0");
  EXPECT_TRUE(PythonHasLine("live test", "number of live cycles before changing geo=0"));
}

TEST_F(TestLoopTest, AReopenedFormReadsTheFileButNeverStopsAfterAnError) {
  IniFile::WriteIniString("live test", "cycle time for Live1", "7000", Ini());
  IniFile::WriteIniString("general", "checkbox stop on any error", " 1", Ini());
  IniFile::WriteIniString("faulty pixel test", "faulty pix range X start", "-5", Ini());
  IniFile::WriteIniString("record test", "checkbox repeat geo changes", " 1", Ini());
  Open();
  EXPECT_EQ(C().Text("txtParams", 1), "7000");
  EXPECT_EQ(form->values[1], 7000);
  EXPECT_EQ(C().Value("chkrepeat"), 1);
  EXPECT_EQ(C().Value("chkStopAfterError"), 0);
  EXPECT_FALSE(Readout().processing.gDisturbTest.stopOnHit);
  EXPECT_EQ(C().Text("txtParams", 14), "0");  // -5 from the file
  EXPECT_EQ(C().Text("txtParams", 18), "0");  // its key is missing: its own text
  EXPECT_TRUE(App().gTestLoopActive);
  form->Form_Unload();
  EXPECT_FALSE(App().gTestLoopActive);
}

TEST_F(TestLoopTest, ConversionsLimitTheValuesAsTheTestsUseThem) {
  Open();
  auto& d = Readout().processing.gDisturbTest;
  EXPECT_EQ(d.threshold, 128);
  Edit(3, "300");
  EXPECT_EQ(d.threshold, 128);
  EXPECT_EQ(C().Text("txtParams", 3), "128");
  Edit(3, "40");
  EXPECT_EQ(d.threshold, 40);
  // The range: width 1234 of 1280, so X at most 46; height 1000 of 1024.
  Edit(14, "100");
  EXPECT_EQ(C().Text("txtParams", 14), "46");
  EXPECT_EQ(d.regionLeft, 46);
  Edit(16, "5000");
  EXPECT_EQ(C().Text("txtParams", 16), "1234");
  // Widths fall to the geometry step and rise to the smallest window.
  Edit(12, "250");
  EXPECT_EQ(C().Text("txtParams", 12), "240");
  Edit(12, "20");
  EXPECT_EQ(C().Text("txtParams", 12), "128");
  Edit(13, "7");
  EXPECT_EQ(C().Text("txtParams", 13), "10");
  // Box 8: "." typed becomes ",", and the text is read with either.
  C().SetText("txtParams", 8, "0");
  int16_t keys[] = {'.', '5'};
  std::string typed = "0";
  for (int16_t key : keys) {
    const int16_t passed = C().KeyPress("txtParams", 8, key);
    if (passed != 0) typed.push_back(static_cast<char>(passed));
  }
  C().SetText("txtParams", 8, typed);
  C().LostFocus("txtParams", 8);
  EXPECT_EQ(C().Text("txtParams", 8), "0,5");
  EXPECT_DOUBLE_EQ(form->dblMaxTsDiffMs, 0.5);
  Edit(8, "1.25");
  EXPECT_DOUBLE_EQ(form->dblMaxTsDiffMs, 1.25);
  EXPECT_EQ(C().KeyPress("txtParams", 2, '.'), 0);  // digits only elsewhere
}

TEST_F(TestLoopTest, DetectionSwitchesSetTheDisturbedPixelTest) {
  Open();
  auto& d = Readout().processing.gDisturbTest;
  C().SetValue("chkResetLive", 1, 1);
  EXPECT_TRUE(d.enabled);
  C().SetValue("chkResetLive", 2, 1);
  EXPECT_EQ(d.display, 2);
  C().SetValue("chkResetLive", 4, 1);
  EXPECT_TRUE(d.accumulate);
  C().SetValue("chkResetLive", 1, 0);
  EXPECT_FALSE(d.enabled);
  EXPECT_TRUE(d.clearOnce);
  C().SetValue("chkStopAfterError", 1);
  EXPECT_TRUE(d.stopOnHit);
}

TEST_F(TestLoopTest, WindowWithAndWithoutTheSdFrame) {
  for (bool sd : {false, true}) {
    Cam().CamVers.bolOptionSD = sd ? -1 : 0;
    Cam().CamVers.CameraType = 6;
    Cam().CamVers.dblVersion2 = 4.7;
    windowForm.Show(nullptr);
    QWidget* window = windowForm.Widget();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(static_cast<QWidget*>(Find(window, "fraSD"))->isVisible(), sd);
    EXPECT_EQ(window->height(), (sd ? 6390 + 880 : 6390) / 15);
    ASSERT_TRUE(SetText(window, "txtParams", "3000"));
    Screenshot(window, sd ? "frmTestLoop-sd" : "frmTestLoop");
    ASSERT_TRUE(Press(window, "CancelButton"));
    EXPECT_TRUE(WaitUntil([&] { return !windowForm.IsLoaded(); }));
    EXPECT_FALSE(App().gTestLoopActive);
  }
}

}  // namespace

namespace {

// The SD test against the emulated camera on the Camera Link channel, one
// timer tick per second of the camera's clock (the stopwatches follow it).
class SdTest : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    UseVirtualTime();
    App().gstrDataPath = dataFolder.string();
    App().gLogFlags = 0;
    vb::SetTimerSource([this] { return clock ? static_cast<double>(clock->Now()) / 1e9 : 0.0; });
    Connect("7500");
    ASSERT_EQ(CamControl::RemoteCamera(0, CamControl::PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
    App().gintCamTypeCount = 1;
    App().gaCamParSetIndex[0] = {1, 0, 0, 0, 0};
    form = std::make_unique<TestLoop>();
    form->Form_Load();
  }
  void TearDown() override {
    form.reset();
    vb::SetTimerSource({});
    Readout() = FramesState{};
    App().gTestLoopActive = false;
    EmulatedCameraFixture::TearDown();
  }
  // One tick a second after the last: the commands it sent.
  std::vector<std::string> Tick() {
    clock->AdvanceTo(clock->Now() + 1000 * nvi::kNsPerMs);
    const nvi::EmuCameraMark mark = camera->Mark();
    form->tmrTestSD_Timer();
    std::vector<std::string> texts;
    for (const auto& step : camera->Since(mark)) texts.push_back(step.text);
    return texts;
  }
  void Cycle(int seconds) {
    form->Controls().SetText("txtParams", 22, std::to_string(seconds));
    form->Controls().LostFocus("txtParams", 22);
  }
  SetupControls& C() { return form->Controls(); }

  std::unique_ptr<TestLoop> form;
};

const std::vector<std::string> kStart{":?s"}, kPoll{":GR07B8"}, kNothing{};

TEST_F(SdTest, CyclesEndAsOkOrNotOkByTheirLength) {
  camera->SetSdWritingTime(10000);
  C().SetValue("chkSDWriting", 1);
  EXPECT_TRUE(C()("tmrTestSD").enabled);
  EXPECT_EQ(C().Value("tmrTestSD"), 1000);
  EXPECT_EQ(Tick(), kStart);
  EXPECT_EQ(C().Text("lblWorking"), " 0");
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(Tick(), kNothing) << t;
  // Polls from the fourth tick on; the writing ends after 10 s: not ok.
  int polls = 0;
  std::vector<std::string> sent;
  while ((sent = Tick()) == kPoll && form->lngSdNok == 0) ++polls;
  EXPECT_EQ(form->lngSdNok, 1);
  EXPECT_EQ(form->lngSdOk, 0);
  EXPECT_EQ(Tick(), kStart);  // the next cycle one tick later
  EXPECT_EQ(C().Text("lblSDnOk"), " 1");
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(Tick(), kNothing);
  while (form->lngSdNok == 1) ASSERT_EQ(Tick(), kPoll);
  EXPECT_EQ(form->lngSdNok, 2);
  // Writing that outlasts the cycle is aborted and counts ok, also while
  // frames shown restart the program's stopwatch at every tick.
  camera->SetSdWritingTime(30000);
  Cycle(25);
  EXPECT_EQ(Tick(), kStart);
  int ticks = 0;
  while ((sent = Tick()) != std::vector<std::string>{":GR07B8", ":GW0D28"}) {
    App().gobjChkTime.getBegin();
    ASSERT_LT(++ticks, 40);
  }
  EXPECT_EQ(form->lngSdOk, 1);
  EXPECT_EQ(form->lngSdNok, 2);
  EXPECT_GE(ticks, 24);
  // "reset counter".
  form->cmdResestCounter_Click();
  for (const char* label : {"lblSDOk", "lblSDnOk", "lblSDSerialError", "lblWorking"})
    EXPECT_EQ(C().Text(label), " 0") << label;
}

TEST_F(SdTest, ACycleLengthOfZeroEndsAtTheFirstGoodPollAndUncheckingAborts) {
  Cycle(0);
  C().SetValue("chkSDWriting", 1);
  EXPECT_EQ(Tick(), kStart);
  for (int t = 1; t <= 3; ++t) Tick();
  EXPECT_EQ(Tick(), (std::vector<std::string>{":GR07B8", ":GW0D28"}));
  EXPECT_EQ(form->lngSdOk, 1);
  EXPECT_EQ(form->lngSdState, 1);
  // Unchecked between two cycles: the abort all the same; counts go on.
  const nvi::EmuCameraMark mark = camera->Mark();
  C().SetValue("chkSDWriting", 0);
  EXPECT_EQ(camera->Since(mark).size(), 1u);
  EXPECT_EQ(camera->Since(mark)[0].text, ":GW0D28");
  EXPECT_FALSE(C()("tmrTestSD").enabled);
  C().SetValue("chkSDWriting", 1);
  EXPECT_EQ(Tick(), kStart);
  EXPECT_EQ(form->lngSdOk, 1);
}


TEST_F(SdTest, ThreeFailedStatusReadsInARowAreOneSerialErrorWithoutAbort) {
  C().SetValue("chkSDWriting", 1);
  Tick();
  for (int t = 1; t <= 3; ++t) Tick();
  nvi::EmuCameraFaults faults;
  faults.replies.push_back({nvi::EmuReplyFault::SHORT, "GR", 0, "", -1});
  camera->SetFaults(faults);
  bool aborted = false;
  for (int t = 0; t < 3; ++t)
    for (const std::string& text : Tick()) aborted |= text == ":GW0D28";
  EXPECT_EQ(form->lngSdSerialErrors, 1);
  EXPECT_FALSE(aborted);
  EXPECT_EQ(form->lngSdState, 1);
  EXPECT_EQ(C().Text("lblSDSerialError"), " 1");
  // Two failures and a good read clear the count.
  camera->SetFaults({});
  EXPECT_EQ(Tick(), kStart);
  for (int t = 1; t <= 3; ++t) Tick();
  faults.replies[0].times = 2;
  camera->SetFaults(faults);
  Tick();
  Tick();
  Tick();  // good: still writing
  faults.replies[0].times = 2;
  camera->SetFaults(faults);
  Tick();
  Tick();
  EXPECT_EQ(form->lngSdSerialErrors, 1);
  EXPECT_EQ(form->lngSdState, 2);
}

}  // namespace
