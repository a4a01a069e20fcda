/*
 * Drives the endurance test form by its control names and checks what comes out: box texts, ini
 * lines, the shared detection settings, the result file and the commands of the SD writing test.
 * The form works on the global App(), Cam() and Readout() states, so the fixtures fill these
 * before Form_Load and reset them afterwards. TestResultsTest builds on TestLoopTest with a camera
 * identity and reads the result file back line by line. SdTest stands apart: it runs the form's
 * timer procedure by hand against an emulated camera on a virtual clock and compares the commands
 * sent per tick.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ScreenFit.h"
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
#include "frames/FrameRanges.h"
#include "params/CamParTable.h"
#include <cstdio>

namespace {

using namespace qv::ui::testing;

// The endurance test form's code on a fresh data folder, a 1280 x 1024 frame
// of a camera with geometry steps 16 x 2 and a smallest window of 128 x 10.
class TestLoopTest : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    // The form's ini file and result file are looked for in this folder, so the path has to stand
    // before Open() loads the form.
    App().gstrDataPath = dataFolder.string();
    Cam().glngLineLen = 1280;
    Cam().glngNumLin = 1024;
    CamControl::AccessImageWidth(1, 1280);  // the frame source's steps become 1
    CamControl::AccessImageHeight(1, 1024);
    CamControl::AccessImagePar4(0, 0, 16);
    CamControl::AccessImagePar4(0, 1, 2);
    CamControl::AccessMinImageSize(1, 0, 128);
    CamControl::AccessMinImageSize(1, 1, 10);
    // Readout() is global; without a fresh state the counters and detection settings of an earlier
    // test would show up in this one.
    Readout() = FramesState{};
  }
  // The form and the window go first, while the states they work on still stand; the reset after
  // that also drops whatever unloading wrote into them.
  void TearDown() override {
    form.reset();
    windowForm.Unload();
    Readout() = FramesState{};
    App().gTestLoopActive = false;
    CamFixture::TearDown();
  }
  // Not part of SetUp, so that a test can write ini values or counters before Form_Load reads
  // them.
  void Open() {
    form = std::make_unique<TestLoop>();
    form->Form_Load();
  }
  SetupControls& C() { return form->Controls(); }
  std::string Ini() const { return (dataFolder / "testloop.ini").string(); }
  // The ini file as Python reads it: the raw line "key=value" is in the section.
  bool PythonHasLine(const std::string& section, const std::string& line) const {
    // The script takes the text between the brackets as the section and compares the whole line,
    // blanks included, after cutting the line end. It exits with 0 on a match and 1 otherwise; a
    // missing file makes Python fail, which also counts as "not there". The arguments stand in
    // single quotes, so neither section nor line may contain one.
    const std::string command =
        "python3 -c \"import sys\nsection=None\nfound=False\nfor raw in open(sys.argv[1], encoding='latin-1'):\n"
        "  l=raw.rstrip('\\r\\n')\n  if l.startswith('['): section=l[1:-1]\n"
        "  elif section==sys.argv[2] and l==sys.argv[3]: found=True\nsys.exit(0 if found else 1)\" '" +
        Ini() + "' '" + section + "' '" + line + "'";
    return std::system(command.c_str()) == 0;
  }
  // Sets a box's text and then leaves the box, as a user would. The tests look at limits, shown
  // text and saved value after the second step, so a bare SetText does not stand in for an edit.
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
  // Loading alone writes no file: the defaults are shown without being saved, and the file appears
  // with the first edit.
  EXPECT_FALSE(std::filesystem::exists(Ini()));
  // The text equals the default, yet it has to be stored: leaving the box writes its key whether
  // or not the value changed.
  Edit(0, "2000");
  C().SetValue("chkNoReset", 1);
  C().SetValue("chkResetLive", 3, 1);
  C().SetValue("chkChangeGeo", 1);
  C().SetValue("chkStopImageMarker", 1);
  Edit(22, "30");
  EXPECT_TRUE(PythonHasLine("live test", "wait [ms] after reset=2000"));
  // The check boxes go out as " 1", and the ini writer keeps the blank.
  EXPECT_TRUE(PythonHasLine("live test", "checkbox no reset in cycle= 1"));
  EXPECT_TRUE(PythonHasLine("live test", "checkbox change geo after cycles= 1"));
  // The same key stands in both sections, so the section name is what tells this line from the one
  // above.
  EXPECT_TRUE(PythonHasLine("record test", "checkbox change geo after cycles= 1"));
  // Keys are compared letter by letter, so "meker" has to stay spelled as the form writes it.
  EXPECT_TRUE(PythonHasLine("record test", "checkbox stop on meker error= 1"));
  EXPECT_TRUE(PythonHasLine("record test", "wait [sec] for SD writing abort=30"));
  // An emptied box shows and saves "0".
  Edit(5, "");
  EXPECT_EQ(C().Text("txtParams", 5), "0");
  EXPECT_TRUE(PythonHasLine("live test", "number of live cycles before changing geo=0"));
}

TEST_F(TestLoopTest, AReopenedFormReadsTheFileButNeverStopsAfterAnError) {
  // These values must be in the file before Open(), because Form_Load is where the form takes them
  // over.
  IniFile::WriteIniString("live test", "cycle time for Live1", "7000", Ini());
  IniFile::WriteIniString("general", "checkbox stop on any error", " 1", Ini());
  IniFile::WriteIniString("faulty pixel test", "faulty pix range X start", "-5", Ini());
  IniFile::WriteIniString("record test", "checkbox repeat geo changes", " 1", Ini());
  Open();
  EXPECT_EQ(C().Text("txtParams", 1), "7000");
  EXPECT_EQ(form->values[1], 7000);
  EXPECT_EQ(C().Value("chkrepeat"), 1);
  // The file says " 1" for this box, but the form starts with it off, and the detection's
  // stopOnHit stays off with it.
  EXPECT_EQ(C().Value("chkStopAfterError"), 0);
  EXPECT_FALSE(Readout().processing.gDisturbTest.stopOnHit);
  EXPECT_EQ(C().Text("txtParams", 14), "0");  // -5 from the file
  EXPECT_EQ(C().Text("txtParams", 18), "0");  // its key is missing: its own text
  EXPECT_TRUE(App().gTestLoopActive);
  // Called directly instead of through the window, so the flag and the menu entry can be checked
  // while the form object still exists. Unchecking the menu entry has to be the last call the
  // neighbours see.
  form->Form_Unload();
  EXPECT_FALSE(App().gTestLoopActive);
  EXPECT_EQ(neighbours->log.calls.back(), "mnuTestIt(17).Checked(False)");
}

TEST_F(TestLoopTest, ConversionsLimitTheValuesAsTheTestsUseThem) {
  Open();
  auto& d = Readout().processing.gDisturbTest;
  EXPECT_EQ(d.threshold, 128);
  // The entry 300 does not reach the detection: text and threshold both stand at 128 afterwards,
  // while 40 below is taken as typed.
  Edit(3, "300");
  EXPECT_EQ(d.threshold, 128);
  EXPECT_EQ(C().Text("txtParams", 3), "128");
  Edit(3, "40");
  EXPECT_EQ(d.threshold, 40);
  // The range: width 1234 of 1280, so X at most 46; height 1000 of 1024.
  Edit(14, "100");
  EXPECT_EQ(C().Text("txtParams", 14), "46");
  EXPECT_EQ(d.regionLeft, 46);
  // Position and width limit each other. With X at 46 the width can be at most 1280 - 46 = 1234,
  // so 5000 ends there.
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
    // KeyPress returns the character that reaches the box, which may differ from the one typed,
    // and 0 when the key is swallowed. The test builds the text from the returned keys, as a real
    // box would.
    const int16_t passed = C().KeyPress("txtParams", 8, key);
    if (passed != 0) typed.push_back(static_cast<char>(passed));
  }
  C().SetText("txtParams", 8, typed);
  C().LostFocus("txtParams", 8);
  EXPECT_EQ(C().Text("txtParams", 8), "0,5");
  // The text now holds "0,5", so this fails if the conversion reads only a point and stops at the
  // comma with 0.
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
  // Switching the detection off does more than clear the enabled flag: it also leaves a request
  // for a single clear behind in clearOnce.
  C().SetValue("chkResetLive", 1, 0);
  EXPECT_FALSE(d.enabled);
  EXPECT_TRUE(d.clearOnce);
  C().SetValue("chkStopAfterError", 1);
  EXPECT_TRUE(d.stopOnHit);
}

// The result file's lines as Python reads them: the text after the log
// writer's date, time and elapsed-time stamps.
std::vector<std::string> ResultLines(const std::string& file) {
  // Everything up to and including the first two blanks in a row is cut off as stamps. A third
  // blank belongs to the text, which is why the detection lines are expected to start with " 50
  // frames". A file that does not exist prints nothing and gives an empty list.
  const std::string command =
      "python3 -c \"import sys,os\nif os.path.exists(sys.argv[1]):\n"
      "  for raw in open(sys.argv[1], encoding='latin-1'):\n"
      "    l=raw.rstrip('\\r\\n')\n    print(l[l.index('  ')+2:])\" '" + file + "'";
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  char buffer[1024];
  // fgets fills at most 1023 characters at a time, so a longer result line would arrive as two
  // entries. The line end is removed here because the expected texts are written without it.
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  pclose(pipe);
  return lines;
}

// The result lines on a 1280 x 1024 frame at 0/0 with 500 fps of camera
// "Cam" #1234, MAC 00-50-C2-10-00-01, firmware "FW 1.0".
class TestResultsTest : public TestLoopTest {
 protected:
  void SetUp() override {
    TestLoopTest::SetUp();
    // The last three bytes of this address name the result file, here ct_10-00-01.txt.
    IniFile::WriteCameraMAC("00-50-C2-10-00-01");
    App().gstrCameraDisplayName = "Cam";
    App().gstrVersionText = "Version: 1.2.3";
    Cam().CamVers.strSerialNumber = "1234";
    Cam().CamVers.strFirmware = "FW 1.0";
    // Position and frame rate are set in the parameter set that GetCamParSetBase names; they come
    // back in the result lines as "left/top=0/0" and "500 fps".
    const int16_t base = KGRAB::GetCamParSetBase();
    App().gaCamPar(base, CP_FrameLeft) = 0;
    App().gaCamPar(base, CP_FrameTop) = 0;
    App().gaCamPar(base, CP_FrameRate) = 500;
    Open();
  }
  // The lines written since the last call.
  std::vector<std::string> NewLines() {
    std::vector<std::string> all = ResultLines(form->Results().ResultFile());
    // The whole file is read each time and the lines already seen are skipped. The minimum keeps
    // the start iterator within the list if the file has become shorter or cannot be read.
    std::vector<std::string> fresh(all.begin() + static_cast<long>(std::min(seen, all.size())), all.end());
    seen = all.size();
    return fresh;
  }
  size_t seen = 0;
};

using Lines = std::vector<std::string>;
// Both start lines, live and record, end with this text, put together from the camera name, serial
// number, address, firmware and program version of SetUp.
const std::string kIdentity = "Cam #1234 MAC-Adresse: 00-50-C2-10-00-01, firmware: FW 1.0, Version: 1.2.3";

TEST_F(TestResultsTest, LinesOfEachKindAfterTheStamps) {
  // The number passed picks the line: 1 and 2 start a live or record test, 3 and 4 give the live
  // counts of the setting and of the whole test, 5 the detection, 6 and 9 the record counts, 7 and
  // 8 the record errors.
  TestResults& r = form->Results();
  EXPECT_EQ(r.ResultFile(), (dataFolder / "ct_10-00-01.txt").string());
  // On and off at once: no live line, no percentage.
  r.writeTestCycleResults(1);
  r.writeTestCycleResults(3);
  r.writeTestCycleResults(4);
  EXPECT_EQ(NewLines(), (Lines{"Start LIVe-test, " + kIdentity, "LIV ended after:  0 cycles, "}));
  // 10 cycles, 9 ok, a time-out; written once.
  r.alngLiveCount[TestResults::LIVE_CYCLES] = {10, 10};
  r.alngLiveCount[TestResults::LIVE_OK] = {9, 9};
  r.alngLiveCount[TestResults::LIVE_TIMEOUT] = {1, 1};
  r.writeTestCycleResults(3);
  r.writeTestCycleResults(3);
  EXPECT_EQ(NewLines(),
            Lines{"LIV: left/top=0/0, 1280x1024, 500 fps,  10 cycles,  90 % ok, Errors -  timeout:  1"});
  r.alngLiveCount[TestResults::LIVE_MARKER] = {0, 2};
  // Only the whole test's count goes up, so the end line computes 9 / 12 = 75 %, and the time-out
  // counted before is listed beside the 2 marker errors.
  r.alngLiveCount[TestResults::LIVE_CYCLES][1] = 12;
  r.writeTestCycleResults(4);
  EXPECT_EQ(NewLines(), Lines{"LIV ended after:  12 cycles,  75 % ok, Errors -  timeout:  1 marker:  2"});
  // The detection's line, clean and with faulty frames; written before a
  // live line while the detection is on.
  auto& d = Readout().processing.gDisturbTest;
  d.framesTested = 50;
  r.writeTestCycleResults(5);
  EXPECT_EQ(NewLines(), Lines{" 50 frames tested for pix diff of 128 to neighbour,  100% ok!"});
  // 3 of 50 frames are faulty, so 47 / 50 = 94 % are ok. Without a hit the line ends with "100%
  // ok!" and leaves out the counts.
  d.framesWithHits = 3;
  d.hitsMax = 7;
  d.enabled = true;
  // The line gives the cycles added since the last live line, 11 - 10 = 1, but the percentage
  // covers the whole count of the setting, 10 / 11 = 90.9 %.
  r.alngLiveCount[TestResults::LIVE_CYCLES][0] = 11;
  r.alngLiveCount[TestResults::LIVE_OK][0] = 10;
  r.writeTestCycleResults(3);
  EXPECT_EQ(NewLines(), (Lines{" 50 frames tested for pix diff of 128 to neighbour,  94% ok,  3 faulty frames, max "
                               "faulty pixel in frame:  7 ",
                               "LIV: left/top=0/0, 1280x1024, 500 fps,  1 cycles,  90.9 % ok, Errors -  timeout:  1"}));
  // Cleared in the state and not by the check box, which would write a detection line of its own.
  d.enabled = false;
  // Record lines: the second without a recording is not written.
  r.writeTestCycleResults(2);
  r.lngRecCyclesOfSetting = 10;
  r.lngRecCycles = 120;
  r.writeTestCycleResults(6);
  r.writeTestCycleResults(6);
  EXPECT_EQ(NewLines(), (Lines{"Start RECording-test, " + kIdentity,
                               "REC: left/top=0/0, 1280x1024, 500 fps,  10 cycles,  result: all OK; 120 cycles total"}));
  // Findings: new wrong stamps (reported once), the image markers.
  r.lngRecCyclesOfSetting = 12;
  r.lngTsChecked = 200;
  r.lngTsWrong = 3;
  Readout().gMarkerErrorCount = 4;
  r.writeTestCycleResults(6);
  // The end line is written even though no cycle was added (12 - 12 = 0). The wrong stamps are
  // already reported and drop out, while the marker errors are a running count and appear again.
  r.writeTestCycleResults(9);
  EXPECT_EQ(NewLines(), (Lines{"REC: left/top=0/0, 1280x1024, 500 fps,  2 cycles,  result: 200 timestamps checked, 3 "
                               "wrong, 4 wrong image markers; 120 cycles total",
                               "REC ended with: left/top=0/0, 1280x1024, 500 fps,  0 cycles,  result: 4 wrong image "
                               "markers; 120 cycles total"}));
  r.writeTestCycleResults(7);
  r.writeTestCycleResults(8);
  EXPECT_EQ(NewLines(), (Lines{"Error: recording ended unexpected, timeout?", "Error: start recording failed, timeout?"}));
}

TEST_F(TestResultsTest, SwitchingTheDetectionOffWritesItsLine) {
  // Set before the detection goes on: the 5 in the final line shows that switching on keeps the
  // count. Switching on writes nothing, switching off writes the summary.
  Readout().processing.gDisturbTest.framesTested = 5;
  C().SetValue("chkResetLive", 1, 1);
  EXPECT_EQ(NewLines(), Lines{});
  C().SetValue("chkResetLive", 1, 0);
  EXPECT_EQ(NewLines(), Lines{" 5 frames tested for pix diff of 128 to neighbour,  100% ok!"});
}

TEST_F(TestResultsTest, StatusColoursAndTestModes) {
  TestResults& r = form->Results();
  // Modes 1 and 3 mean running and colour their label green; 2 and 4 colour it red and fall back
  // to 0. A mode without a colour, such as 7, leaves both labels plain and is kept.
  struct Case {
    int32_t mode;
    uint32_t live, record;
    int32_t after;
  } cases[] = {{1, TestResults::kGreen, TestResults::kButtonFace, 1},
               {2, TestResults::kRed, TestResults::kButtonFace, 0},
               {3, TestResults::kButtonFace, TestResults::kGreen, 3},
               {4, TestResults::kButtonFace, TestResults::kRed, 0},
               {0, TestResults::kButtonFace, TestResults::kButtonFace, 0},
               {7, TestResults::kButtonFace, TestResults::kButtonFace, 7}};
  for (const Case& c : cases) {
    // The mode is passed by reference and may come back changed, so each case hands over a copy.
    int32_t mode = c.mode;
    r.setActualTestMode(mode);
    EXPECT_EQ(C()("lblTestStatus", 0).backColor, c.live) << c.mode;
    EXPECT_EQ(C()("lblTestStatus", 1).backColor, c.record) << c.mode;
    EXPECT_EQ(r.lngTestMode, c.after) << c.mode;
    EXPECT_EQ(mode, c.after) << c.mode;
  }
}

TEST_F(TestResultsTest, ResetCounterClearsEveryCounterAndLabel) {
  TestResults& r = form->Results();
  // Different numbers for the two scopes, so that a wrong scope being cleared shows up.
  for (auto& kind : r.alngLiveCount) kind = {3, 5};
  r.ShowLiveCounters();
  r.lngRecCycles = r.lngRecTsErrors = r.lngRecReadErrors = r.lngRecMarkerErrors = r.lngRecIifErrors = 2;
  r.lngRecCyclesOfSetting = r.lngCyclesSinceToggle = 4;
  r.ShowRecordCounters();
  C().SetCaption("lblReordingResult", 2, "1280x1024 ,500 fps");
  Readout().processing.gDisturbTest.framesTested = 9;
  // A geometry change clears only its own scope.
  r.ClearCounterResetTest(false);
  EXPECT_EQ(C().Text("lblOK", 0), "0");
  EXPECT_EQ(C().Text("lblOK", 1), "5");
  EXPECT_EQ(r.alngLiveCount[TestResults::LIVE_CYCLES][1], 5);
  // Unlike the call above, the button clears both scopes, the record counters and the detection's
  // frame count.
  C().Press("cmdResestCounter");
  for (const char* name : {"lblOK", "lblNOK", "lblIM"})
    for (int scope = 0; scope < 2; ++scope) EXPECT_EQ(C().Text(name, scope), "0") << name << scope;
  for (int i : {0, 1, 3, 4, 5}) EXPECT_EQ(C().Text("lblReordingResult", i), "0") << i;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(C().Text("lblDetectResult", i), "0") << i;
  for (int i : {2, 3}) EXPECT_EQ(C().Text("lblCycleCnt", i), "0") << i;
  // This label holds a geometry text and not a number, so it is emptied instead of showing "0".
  EXPECT_EQ(C().Text("lblReordingResult", 2), "");
  EXPECT_EQ(r.alngLiveCount[TestResults::LIVE_CYCLES][1], 0);
  EXPECT_EQ(r.lngRecIifErrors, 0);
  EXPECT_EQ(Readout().processing.gDisturbTest.framesTested, 0);
}

TEST_F(TestLoopTest, WindowWithAndWithoutTheSdFrame) {
  for (bool sd : {false, true}) {
    // The option flag uses -1 for true.
    Cam().CamVers.bolOptionSD = sd ? -1 : 0;
    Cam().CamVers.CameraType = 6;
    Cam().CamVers.dblVersion2 = 4.7;
    windowForm.Show(nullptr);
    QWidget* window = windowForm.Widget();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(static_cast<QWidget*>(Find(window, "fraSD"))->isVisible(), sd);
    // The form's own height, which scrolls within the window where the
    // window is cut to the screen.
    const QWidget* inside = qv::ui::ScrollCanvas(*window) != nullptr ? qv::ui::ScrollCanvas(*window) : window;
    // The form's units are divided by 15 to get pixels: 6390 / 15 = 426 without the SD frame, and
    // 7270 / 15 = 484 with it, the rest being dropped.
    EXPECT_EQ(inside->height(), (sd ? 6390 + 880 : 6390) / 15);
    ASSERT_TRUE(SetText(window, "txtParams", "3000"));
    Screenshot(window, sd ? "frmTestLoop-sd" : "frmTestLoop");
    ASSERT_TRUE(Press(window, "CancelButton"));
    // The window goes away through the event loop, not within the button press. The next round
    // shows the same windowForm again, so it has to be unloaded by then.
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
    // Time moves only when a test advances the clock, so cycles of many seconds run at once and
    // end at the same tick in every run.
    UseVirtualTime();
    App().gstrDataPath = dataFolder.string();
    App().gLogFlags = 0;
    // The timer source counts seconds and the clock nanoseconds. The check for a missing clock
    // covers calls made while none exists.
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
    // The timer source refers to this fixture's clock, so it is removed before the base class
    // takes the emulated camera down.
    vb::SetTimerSource({});
    Readout() = FramesState{};
    App().gTestLoopActive = false;
    EmulatedCameraFixture::TearDown();
  }
  // One tick a second after the last: the commands it sent.
  std::vector<std::string> Tick() {
    // The clock moves before the mark is taken, so the list holds just what the timer procedure
    // itself sent.
    clock->AdvanceTo(clock->Now() + 1000 * nvi::kNsPerMs);
    const nvi::EmuCameraMark mark = camera->Mark();
    // Called directly and thus also when the timer is disabled; whether the form enabled it is
    // checked on the control.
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

// ":?s" starts a writing cycle and ":GR07B8" asks for its state. The third command of these tests,
// ":GW0D28", is the abort.
const std::vector<std::string> kStart{":?s"}, kPoll{":GR07B8"}, kNothing{};

TEST_F(SdTest, CyclesEndAsOkOrNotOkByTheirLength) {
  camera->SetSdWritingTime(10000);
  C().SetValue("chkSDWriting", 1);
  EXPECT_TRUE(C()("tmrTestSD").enabled);
  EXPECT_EQ(C().Value("tmrTestSD"), 1000);
  EXPECT_EQ(Tick(), kStart);
  EXPECT_EQ(C().Text("lblWorking"), " 0");
  // The three ticks after a start send nothing, however long the writing takes; the first question
  // goes out with the fourth.
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(Tick(), kNothing) << t;
  // Polls from the fourth tick on; the writing ends after 10 s: not ok.
  int polls = 0;
  std::vector<std::string> sent;
  while ((sent = Tick()) == kPoll && form->lngSdNok == 0) ++polls;
  EXPECT_EQ(form->lngSdNok, 1);
  EXPECT_EQ(form->lngSdOk, 0);
  EXPECT_EQ(Tick(), kStart);  // the next cycle one tick later
  // The label is read after the next start, one tick after the counter itself has changed.
  EXPECT_EQ(C().Text("lblSDnOk"), " 1");
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(Tick(), kNothing);
  while (form->lngSdNok == 1) ASSERT_EQ(Tick(), kPoll);
  EXPECT_EQ(form->lngSdNok, 2);
  // Writing that outlasts the cycle is aborted and counts ok, also while
  // frames shown restart the program's stopwatch at every tick.
  camera->SetSdWritingTime(30000);
  // The writing takes 30 s and the cycle 25 s, so the cycle's end comes first; in that tick the
  // status question is followed by the abort.
  Cycle(25);
  EXPECT_EQ(Tick(), kStart);
  int ticks = 0;
  while ((sent = Tick()) != std::vector<std::string>{":GR07B8", ":GW0D28"}) {
    // Restarting the shared stopwatch on every tick would keep a cycle timed by it from ending, so
    // the cycle has to keep its own time.
    App().gobjChkTime.getBegin();
    // Ends the loop with a failure when no abort comes, instead of running on for good.
    ASSERT_LT(++ticks, 40);
  }
  EXPECT_EQ(form->lngSdOk, 1);
  EXPECT_EQ(form->lngSdNok, 2);
  // Counts the ticks before the abort: with a length of 25 s the abort may come with the 25th tick
  // after the start at the earliest, which leaves 24.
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
  // Even with a length of 0 the three silent ticks pass first; then the question and the abort go
  // out in one tick, and the cycle counts as ok.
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
  // Shortens the replies to "GR" commands. With -1 as the number of times all three reads below
  // fail; later the test sets 2 to get a good read in between.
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
  // Sets up two more short replies. That makes four failures in this cycle but at most two in a
  // row, so the error count stays at 1 and the state at 2, still writing.
  faults.replies[0].times = 2;
  camera->SetFaults(faults);
  Tick();
  Tick();
  EXPECT_EQ(form->lngSdSerialErrors, 1);
  EXPECT_EQ(form->lngSdState, 2);
}

}  // namespace
