/*
 * Tests the camera adjustment form against an emulated camera, mostly by driving the form's
 * controls and comparing the commands the camera received since a mark. Camera() identifies a
 * model, fills the registers with known values and loads the form without a window; the tests that
 * need real widgets show windowForm instead. Long-running loops are steered through the virtual
 * wait service, which runs a prepared action when the form yields and a condition holds. The
 * time-stamp tests add a fake frame read-out with scripted stamps. Much of the state is global, so
 * the fixtures put hooks, locale and random source back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AdjustCamPar.h"
#include "AdjustCamParView.h"
#include "AppState.h"
#include "CamControlServices.h"
#include "CamState.h"
#include "DetectDeadPixView.h"
#include "EmuCameraModel.h"
#include "ServiceFormFixture.h"
#include "ServiceState.h"
#include "ServiceToolsServices.h"
#include "UiTest.h"
#include "defaults/RegisterTables.h"
#include "params/SettingsFile.h"
#include "readout/FramesState.h"
#include "requests/RemoteCamera.h"
#include "state/ImageGeometry.h"
#include "state/CameraAccessLock.h"
#include "testing/EmulatedCameraFixture.h"
#include "testing/VirtualWaitService.h"
#include "texts/LanguageFile.h"
#include "vb/VbDate.h"
#include "vb/VbRandom.h"
#include "CameraSetupView.h"
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QLocale>
#include <QTest>
#include <map>

namespace {

using namespace qv::ui::testing;

// The adjustment form's code for an emulated camera, identified, the
// settings file writes counted.
class AdjustTest : public ServiceFormFixture {
 protected:
  void SetUp() override {
    ServiceFormFixture::SetUp();
    KGRAB::SetSettingsWriteObserverForTest([this](const std::string&) { ++settingsWrites; });
  }
  void TearDown() override {
    // The forms go before the base fixture is taken down, and the observer is removed because its
    // lambda holds this fixture's address.
    form.reset();
    windowForm.Unload();
    deadPix.Unload();
    KGRAB::SetSettingsWriteObserverForTest(nullptr);
    ServiceFormFixture::TearDown();
  }
  void Camera(const std::string& model) {
    ASSERT_NO_FATAL_FAILURE(Identify(model));
    // Ten times the register's number makes each value recognisable: register 2 loads as 20 (hex
    // 14) and register 3 as 30 (hex 1E), which the Cancel checks look for. It must happen before
    // Form_Load, which reads them.
    for (int16_t i = 1; i <= 8; ++i) CamControl::SetRegisterTable(0, i, static_cast<int16_t>(10 * i));
    form = std::make_unique<AdjustCamPar>();
    form->Form_Load();
  }
  SetupControls& C() { return form->Controls(); }
  // The camera setup dialog shown on a parameter set it can load.
  void ShowSetupDialog(CameraSetupForm& setup) {
    SetUpDialogsSet();
    setup.Show(nullptr);
  }
  // A parameter set the camera setup dialog can load.
  void SetUpDialogsSet() {
    App().gbolAppRunning = -1;  // the profile's assign ends no program
    CamParTable& p = App().gaCamPar;
    p(0, CP_LineLen) = 640;
    p(0, CP_NumLin) = 512;
    p(0, CP_FrameRate) = 500;
    p(0, CP_ActSensorFreq) = 100;
    p(0, CP_Photo) = 100;
    p(0, CP_PhotoLow) = 50;
    p(0, CP_TotalGain) = 1;
    p(0, CP_slope_value) = 1;
    p(0, CP_slope_count) = 1;
    p(0, CP_Videodatenbreite) = 8;
  }

  std::unique_ptr<AdjustCamPar> form;
  AdjustCamParForm windowForm;
  DetectDeadPixForm deadPix;
  int settingsWrites = 0;
};

// Entry 0 is empty so that the names can be indexed by register number, 1 to 8. The same register
// has another name on another camera type, as register 8 shows. On the 7500 only registers 1 to 3
// are visible, and the FPN picture takes the place of the dead pixel button.
TEST_F(AdjustTest, RegisterNamesByCameraType) {
  EXPECT_EQ(RegisterNames(4), (std::array<std::string, 9>{"", "VLN1", "VREF1", "VREF2", "PIXVDD", "VCLAMP3", "VREF3",
                                                          "VLN2", "VLP"}));
  EXPECT_EQ(RegisterNames(3)[8], "VTX");
  EXPECT_EQ(RegisterNames(5)[4], "PIXVDD_ADJ");
  EXPECT_EQ(RegisterNames(2)[8], "VREF1_B");
  Camera("7500");
  EXPECT_EQ(C().Text("lblRegAX", 1), "U1");
  EXPECT_EQ(C().Text("lblRegAX", 3), "U3");
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(C()("sldRegAx", i).visible, i <= 3) << i;
  EXPECT_TRUE(C()("picFPN").visible);
  EXPECT_FALSE(C()("cmdDetectDeadPix").visible);
}

TEST_F(AdjustTest, RegistersAreWrittenAtEveryChangeWithinTheirRange) {
  Camera("4");
  EXPECT_EQ(C().Text("txtRegAx", 3), "30");  // the loaded set 1
  nvi::EmuCameraMark mark = camera->Mark();
  C().SetValue("sldRegAx", 3, 200);
  // A register command is ":a", the register's digit and the value as two hex digits: 200 is C8.
  EXPECT_EQ(Commands(mark), std::vector<std::string>{":a3C8"});
  EXPECT_EQ(C().Text("txtRegAx", 3), "200");
  mark = camera->Mark();
  C().SetText("txtRegAx", 2, "300");
  // Enter commits the typed text. 300 is limited to 255, box and slider both take it, and still
  // just one command goes out.
  EXPECT_EQ(C().KeyPress("txtRegAx", 2, 13), 0);
  EXPECT_EQ(C().Text("txtRegAx", 2), "255");
  EXPECT_EQ(C().Value("sldRegAx", 2), 255);
  EXPECT_EQ(Commands(mark), std::vector<std::string>{":a2FF"});
  mark = camera->Mark();
  C().SetText("txtRegAx", 2, "");
  // Leaving the box commits as Enter does, and an empty text counts as 0.
  C().LostFocus("txtRegAx", 2);
  EXPECT_EQ(C().Text("txtRegAx", 2), "0");
  EXPECT_EQ(Commands(mark), std::vector<std::string>{":a200"});
  EXPECT_EQ(C().KeyPress("txtRegAx", 2, 'x'), 0);  // refused
  // Cancel: back to the values of the load.
  mark = camera->Mark();
  form->cmdCancel_Click();
  const auto commands = Commands(mark);
  // Cancel writes all eight registers, not just the two that were changed, so the command for
  // register n is at index n - 1.
  ASSERT_EQ(commands.size(), 8u);
  EXPECT_EQ(commands[1], ":a214");
  EXPECT_EQ(commands[2], ":a31E");
  EXPECT_EQ(C().Value("sldRegAx", 2), 20);
}

TEST_F(AdjustTest, DefaultOfType6WritesOnlyItsThreeRegisters) {
  Camera("7500");
  const nvi::EmuCameraMark mark = camera->Mark();
  form->cmdDefault_Click();
  // The three defaults in hex are 200 (C8), 70 (46) and 255 (FF). Exact equality also proves that
  // registers 4 to 8 are left alone.
  EXPECT_EQ(Commands(mark), (std::vector<std::string>{":a1C8", ":a246", ":a3FF"}));
  EXPECT_EQ(C().Text("txtRegAx", 1), "200");
}

TEST_F(AdjustTest, BlackLevelRegisterOfType3ReachesItsParameter) {
  Camera("3");
  // On type 3, slider 6 is the black level; taking the register values over stores it as a camera
  // parameter and shows it in that parameter's row.
  C().SetValue("sldRegAx", 6, 77);
  form->TakeRegAxValues();
  EXPECT_EQ(App().gaCamPar(0, CP_BlackLevel), 77);
  EXPECT_EQ(C().Text("txtCamParValue", CP_BlackLevel), "77");
}

// OK takes registers and parameters over and has the form re-opened (here
// loaded again as the trigger module's reload does); Cancel then returns to
// what that load read.
TEST_F(AdjustTest, OkStoresLeadingNumbersAndCancelReturnsToTheReopenedValues) {
  Camera("4");
  C().SetValue("sldRegAx", 2, 77);
  C().SetText("txtCamParValue", 3, "True");
  C().SetText("txtCamParValue", 4, "12abc");
  C().SetText("txtCamParValue", 9, "2,5");   // rows 8-16 in the locale's format too
  C().SetText("txtCamParValue", 17, "2,5");  // elsewhere the leading number only
  form->cmdOK_Click();
  // A text without a leading number is stored as 0, and "12abc" stops at the first letter and
  // gives 12.
  EXPECT_EQ(App().gaCamPar(0, 3), 0);
  EXPECT_EQ(App().gaCamPar(0, 4), 12);
  EXPECT_EQ(App().gaCamPar(0, 9), 2.5);
  EXPECT_EQ(App().gaCamPar(0, 17), 2);
  EXPECT_NE(std::find(neighbours->log.calls.begin(), neighbours->log.calls.end(), "ReloadAdjustCamParFormIfOpen"),
            neighbours->log.calls.end());
  form = std::make_unique<AdjustCamPar>();
  form->Form_Load();
  std::vector<int32_t> reopened;
  for (int i = 1; i <= 8; ++i) reopened.push_back(C().Value("sldRegAx", i));
  // Index 1 is register 2, which was 20 at the first load. Were it 20 again, the Cancel check
  // below could not tell the two loads apart.
  ASSERT_NE(reopened[1], 20);  // not the load before OK
  // The new value has to differ from the loaded one, or there would be no change for Cancel to
  // undo.
  C().SetValue("sldRegAx", 2, reopened[1] == 200 ? 201 : 200);
  C().SetValue("sldRegAx", 3, 0);
  form->cmdCancel_Click();
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(C().Value("sldRegAx", i), reopened[static_cast<size_t>(i - 1)]) << i;
}

// OK keeps the registers it took: the form re-opened after it shows them
// (set 2 takes them), not the camera type's defaults, and its Cancel
// returns to them.
TEST_F(AdjustTest, TheFormReopenedAfterOkShowsTheRegistersItTook) {
  Camera("4");
  CamControl::LoadRegisterDefaults();
  const int16_t typeDefault = CamControl::SetRegisterTable(1, 3, 0);
  form->writeAllregAx();
  // The value taken must not be the type's default, or a form that fell back to the default would
  // pass as well.
  const int16_t taken = typeDefault == 77 ? 78 : 77;
  C().SetValue("sldRegAx", 3, taken);
  form->cmdOK_Click();
  form = std::make_unique<AdjustCamPar>();
  form->Form_Load();
  EXPECT_EQ(C().Text("txtRegAx", 3), std::to_string(taken));
  EXPECT_EQ(CamControl::SetRegisterTable(3, 3, 0), taken) << "set 2";
  C().SetValue("sldRegAx", 3, 200);
  form->cmdCancel_Click();
  EXPECT_EQ(C().Value("sldRegAx", 3), taken);
  EXPECT_EQ(C().Text("txtRegAx", 3), std::to_string(taken));
}

TEST_F(AdjustTest, BlackLevelOfType3IsMirroredIntoTheOpenSetupDialogAtOnce) {
  Camera("3");
  CameraSetupForm setup;
  ShowSetupDialog(setup);
  ASSERT_NE(setup.Model(), nullptr);
  // The flag makes the setup dialog count as loaded for the adjustment form; it is cleared again
  // before the dialog is unloaded.
  neighbours->setup.cameraWindowLoaded = true;
  C().SetValue("sldRegAx", 6, 123);
  EXPECT_EQ(setup.Model()->c.Text("txtRegA", 6), "123");
  EXPECT_EQ(setup.Model()->c.Value("sldRegA", 6), 123);
  EXPECT_EQ(C().Text("txtCamParValue", CP_BlackLevel), "123");
  C().SetValue("sldRegAx", 5, 50);  // not type 3's black level
  EXPECT_EQ(setup.Model()->c.Text("txtRegA", 6), "123");
  neighbours->setup.cameraWindowLoaded = false;
  setup.Unload();
}

// Enter in row 6 stores the parameter and writes the settings file once, without a camera command
// on this type. Row 9 is not a timing row: Enter neither stores it nor writes the file, so its
// text waits for OK.
TEST_F(AdjustTest, ParameterKeysStoreOnlyTheSensorTimingRows) {
  Camera("3");
  nvi::EmuCameraMark mark = camera->Mark();
  C().SetText("txtCamParValue", 6, "123");
  EXPECT_EQ(C().KeyPress("txtCamParValue", 6, 13), 0);
  EXPECT_EQ(App().gaCamPar(0, CP_ROT_3000), 123);
  EXPECT_EQ(settingsWrites, 1);
  EXPECT_TRUE(Commands(mark).empty());
  C().SetText("txtCamParValue", 9, "55");
  C().KeyPress("txtCamParValue", 9, 13);
  EXPECT_NE(App().gaCamPar(0, 9), 55);
  EXPECT_EQ(settingsWrites, 1);
  EXPECT_EQ(C().KeyPress("txtCamParValue", 9, '.'), 0);
}

TEST_F(AdjustTest, ParameterKeyOfType7SendsTheSensorParameters) {
  Camera("5424");
  const nvi::EmuCameraMark mark = camera->Mark();
  C().SetText("txtCamParValue", 7, "40");
  C().KeyPress("txtCamParValue", 7, 13);
  const auto commands = Commands(mark);
  ASSERT_FALSE(commands.empty());
  // Only the start of the first command is checked, so the test does not depend on the values the
  // sensor parameters are computed to.
  EXPECT_EQ(commands[0].substr(0, 3), ":?f");
}

TEST_F(AdjustTest, FpnMultiplierSendsOnlyAChangedValue) {
  Camera("7500");
  App().gaCamPar(0, CP_FPN_multiplier_for_vymar) = 12;
  nvi::EmuCameraMark mark = camera->Mark();
  // The text equals the stored multiplier, so leaving the box sends nothing. The 400 that follows
  // is limited to 255, differs from 12 and is sent.
  C().SetText("txtFPN", "12");
  C().LostFocus("txtFPN");
  EXPECT_TRUE(Commands(mark).empty());
  C().SetText("txtFPN", "400");
  C().KeyPress("txtFPN", -1, 13);
  EXPECT_EQ(C().Text("txtFPN"), "255");
  EXPECT_EQ(App().gaCamPar(0, CP_FPN_multiplier_for_vymar), 255);
  EXPECT_FALSE(Commands(mark).empty());
}

TEST_F(AdjustTest, AdcCalibrationOfType4UnticksTheOpenDeadPixelFormsSwitchWithoutARequest) {
  Camera("4");
  // Set before the dead pixel form is shown, so that its switch comes up ticked and there is
  // something to untick.
  App().gaCamPar(0, CP_enable_ADC_offset_table) = 1;
  deadPix.Show(nullptr);
  ASSERT_NE(deadPix.Model(), nullptr);
  EXPECT_EQ(deadPix.Model()->Controls().Value("chkCorrectDeadPixCam", 1), 1);
  const nvi::EmuCameraMark mark = camera->Mark();
  form->cmdADCselfCalibration_Click();
  const auto commands = Commands(mark);
  // Exactly three commands: the calibration's own. A fourth would mean that unticking the switch
  // had sent a request as a real click does.
  ASSERT_EQ(commands.size(), 3u);
  ASSERT_EQ(commands[0].substr(0, 3), ":r6");
  ASSERT_EQ(commands[1].substr(0, 3), ":r6");
  // The calibration is a pulse on register 6: the first write has both bits of 0x30 cleared, the
  // second has both set.
  EXPECT_EQ(std::stoi(commands[0].substr(3), nullptr, 16) & 0x30, 0);
  EXPECT_EQ(std::stoi(commands[1].substr(3), nullptr, 16) & 0x30, 0x30);
  EXPECT_EQ(commands[2], ":Dci00");
  EXPECT_EQ(App().gaCamPar(0, CP_enable_ADC_offset_table), 0);
  EXPECT_EQ(deadPix.Model()->Controls().Value("chkCorrectDeadPixCam", 1), 0);
  // The mark that silences the switch must be down again, or the user's next click on it would be
  // ignored.
  EXPECT_EQ(Svc().gbolSuppressCorrectionClick, 0);
}

// One cycle of the link test: the test is stopped by its button at the end
// of the first cycle.
void RunOneCycle(AdjustCamPar& form, VirtualWaitService& waits) {
  // The stop is prepared before the start, because the click below runs the whole test and returns
  // only when it has been stopped. The same method starts and stops, so the inner call ends the
  // outer one.
  waits.WhenDoEvents([&] { return form.dblCycles >= 1; }, [&] { form.cmdTest_Click(); });
  form.cmdTest_Click();
}

// Phase 2 sends the string, phase 3 receives the echo and chkLen compares the two. Each case lets
// the camera answer differently and expects the fault in exactly one counter: a false byte counts
// as a compare error and a missing echo as a receive error.
TEST_F(AdjustTest, LinkTestCountsEchoesByPhase) {
  Camera("4");
  C().SetValue("chkTestPhase", 2, 1);
  C().SetValue("chkTestPhase", 3, 1);
  C().SetValue("chkLen", 1);
  // ":R240028000" has 11 characters.
  EXPECT_EQ(C().Text("txtLen"), "11");
  EXPECT_EQ(C().Text("txtReqLen"), "11");
  struct Case {
    nvi::EmuCameraFaults::Echo echo;
    double tx, rx, cmp;
    std::string rxTip, cmpTip;
  } cases[] = {
      {nvi::EmuCameraFaults::Echo::VERBATIM, 0, 0, 0, "", ""},
      {nvi::EmuCameraFaults::Echo::WRONG_BYTE, 0, 0, 1, "", std::string(":R24002800") + char(0x10)},  // last byte ^ 0x20
      {nvi::EmuCameraFaults::Echo::OFF, 0, 1, 0, "Rc = -1, RxCount =  0", ""},
  };
  for (const Case& c : cases) {
    nvi::EmuCameraFaults faults;
    faults.echo = c.echo;
    camera->SetFaults(faults);
    // A double click on the cycle counter clears the error counters too; otherwise the compare
    // error of the second case would still be there in the third. The tool tips are emptied by
    // hand.
    form->CounterLabel_DblClick("lblCountCycles");
    C().SetToolTip("lblRxErr", -1, "");
    C().SetToolTip("lblCmpErr", -1, "");
    const nvi::EmuCameraMark mark = camera->Mark();
    RunOneCycle(*form, *waits);
    EXPECT_EQ(Commands(mark), std::vector<std::string>{":R240028000"});
    EXPECT_EQ(form->dblCycles, 1);
    EXPECT_EQ(form->dblTxErr, c.tx);
    EXPECT_EQ(form->dblRxErr, c.rx);
    EXPECT_EQ(form->dblCmpErr, c.cmp);
    EXPECT_EQ(C()("lblRxErr").toolTip, c.rxTip);
    EXPECT_EQ(C()("lblCmpErr").toolTip, c.cmpTip);
    EXPECT_EQ(C().Text("lblCountCycles"), "1");
    EXPECT_EQ(C().Text("cmdTest"), "Test");
    int16_t owner = 0;
    // A query result of 0 shows that the link test has given the camera back, also after a failed
    // cycle.
    EXPECT_EQ(CamControl::CameraAccessLock(CamControl::LOCK_QUERY, owner), 0);
  }
  // Without "check" nothing is compared; "RECEIVE" without "string" reads nothing.
  nvi::EmuCameraFaults faults;
  faults.echo = nvi::EmuCameraFaults::Echo::WRONG_BYTE;
  camera->SetFaults(faults);
  // The camera still falsifies a byte, so a compare error count of 0 can only come from the
  // comparison being off.
  C().SetValue("chkLen", 0);
  form->CounterLabel_DblClick("lblTestCycles");
  RunOneCycle(*form, *waits);
  EXPECT_EQ(form->dblCmpErr, 0);
  C().SetValue("chkTestPhase", 2, 0);
  C().SetText("txtRx", "");
  const nvi::EmuCameraMark mark = camera->Mark();
  RunOneCycle(*form, *waits);
  EXPECT_TRUE(Commands(mark).empty());
  EXPECT_EQ(C().Text("txtRx"), "");
  // The memory status phases go through the memory requests.
  C().SetValue("chkTestPhase", 0, 1);
  const nvi::EmuCameraMark z = camera->Mark();
  RunOneCycle(*form, *waits);
  EXPECT_EQ(Commands(z), std::vector<std::string>{":z1"});
  form->dblCmpErr = 5;
  form->CounterLabel_DblClick("lblCmpErr");
  EXPECT_EQ(C().Text("lblCmpErr"), "0");
  // Leading blanks are skipped, and reading stops at the decimal point: 57600 remains.
  C().SetText("txtBaudrate", " 57600.7x");
  form->cmdBaud_Click();
  EXPECT_EQ(C().Text("txtBaudrate"), "57600");
}

TEST_F(AdjustTest, NeighbourReachesTheOpenFormOnly) {
  ServiceTools& tools = service;
  EXPECT_FALSE(tools.AdjustFormLoaded());
  Camera("4");
  // The fixture's form without a window is dropped, so that the one in windowForm is the form the
  // service tools reach.
  form.reset();
  windowForm.Show(nullptr);
  ASSERT_TRUE(tools.AdjustFormLoaded());
  tools.SetParamText(3, "4711");
  tools.SetRegisterText(2, 99);
  AdjustCamPar& m = *windowForm.Model();
  EXPECT_EQ(m.Controls().Text("txtCamParValue", 3), "4711");
  EXPECT_EQ(m.Controls().Value("sldRegAx", 2), 99);
  QWidget* window = windowForm.Widget();
  for (int page = 0; page < 4; ++page) {
    // Each press stores the page in the service state. The loop ends on page 3, which the reload
    // at the end of this test expects to find.
    ASSERT_TRUE(Press(window, "optSet1", page));
    EXPECT_EQ(Svc().gintAdjustParPage, page);
    // The page's option stays selected, also when it was the selected one.
    for (int other = 0; other < 4; ++other)
      EXPECT_EQ(FindAs<QRadioButton>(window, "optSet1", other)->isChecked(), other == page) << page << " " << other;
    Screenshot(window, QString("frmAdjustCamPar-page%1").arg(page));
  }
  // During the link test.
  nvi::EmuCameraFaults faults;
  faults.echo = nvi::EmuCameraFaults::Echo::VERBATIM;
  camera->SetFaults(faults);
  m.Controls().SetValue("chkTestPhase", 2, 1);
  m.Controls().SetValue("chkTestPhase", 3, 1);
  m.Controls().SetValue("chkLen", 1);
  // Prepared before the press on cmdTest, which does not return until this action has stopped the
  // test after its third cycle.
  waits->WhenDoEvents([&] { return m.dblCycles >= 3; }, [&] {
    Screenshot(window, "frmAdjustCamPar-link-test");
    EXPECT_EQ(Text(window, "cmdTest"), "Stop Test");
    m.cmdTest_Click();
  });
  ASSERT_TRUE(Press(window, "cmdTest"));
  EXPECT_EQ(Text(window, "lblCountCycles"), "3");
  QTest::mouseDClick(FindAs<QWidget>(window, "lblCountCycles"), Qt::LeftButton);
  EXPECT_EQ(Text(window, "lblCountCycles"), "0");
  EXPECT_EQ(m.dblCycles, 0);
  ASSERT_TRUE(Press(window, "cmdClose"));
  EXPECT_FALSE(tools.AdjustFormLoaded());
  // The form counts as closed at once, but the window is unloaded later from the event loop, so
  // the test has to wait for it.
  EXPECT_TRUE(WaitUntil([&] { return !windowForm.IsLoaded(); }));
  // The page chosen last is shown at the next load.
  windowForm.Show(nullptr);
  EXPECT_TRUE(windowForm.Model()->Controls()("fraAdjust", 3).visible);
  EXPECT_FALSE(windowForm.Model()->Controls()("fraAdjust", 0).visible);
}

// The time-stamp check reads frames through the frame read-out: here
// scripted stamps (microseconds) by frame.
class TimeStampTest : public AdjustTest {
 protected:
  void SetUp() override {
    AdjustTest::SetUp();
    // A fixed locale makes the decimal sign the same on every machine; TearDown returns to the
    // system's.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    neighbours->frames.onReadAndShowFrame = [this](int32_t frame, int16_t command) {
      if (command == FC_SHOW_FRAME) shown.push_back(frame);
      if (command != FC_READ_FRAME) return;
      // The read-out is expected to be asked for a time stamp before each frame is read.
      ASSERT_NE(Readout().gFrameTimeRequest, 0);
      ASSERT_EQ(neighbours->main.currentFrame, frame);  // the marker on the frame read
      const int32_t n = frame;
      reads.push_back(n);
      // A frame without a scripted stamp gets 1000 microseconds per frame number, which puts
      // neighbouring frames 1 ms apart.
      Readout().gFrameTimeResult = stamps.count(n) != 0 ? stamps[n] : 1000.0 * n;
    };
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::system());
    AdjustTest::TearDown();
  }
  void Range(int32_t count) {
    App().glngDisplayFirstFrame = 1;
    App().glngDisplayFrameCount = count;
  }
  std::map<int32_t, double> stamps;
  std::vector<int32_t> reads, shown;
};

TEST_F(TimeStampTest, DefaultLimitIsOnePeriodAndTwoCounts) {
  // Set before the form is loaded, because loading works out the limit. At 1000 frames per second
  // a period is 1 ms, and two counts of 51.52 microseconds add 0.103 ms: 1.103.
  Cam().gdblTimerBasis = 51.52;
  App().gaCamPar(0, CP_FrameRate) = 1000;
  Camera("4");
  EXPECT_EQ(C().Text("txtTimeDiff"), "1.103");
  // With a frame rate of 0 there is no period to calculate, and the limit falls back to 20.
  App().gaCamPar(0, CP_FrameRate) = 0;
  form = std::make_unique<AdjustCamPar>();
  form->Form_Load();
  EXPECT_EQ(C().Text("txtTimeDiff"), "20");
  int16_t key = '.';
  EXPECT_EQ(C().KeyPress("txtTimeDiff", -1, key), ',');
}

TEST_F(TimeStampTest, WrongStampsAreListedAndTheButtonTurnsRed) {
  Camera("4");
  Range(30);
  // 2 ms from 11 to 12; 14 and 15 equal (not listed); 25 earlier than 24.
  for (int32_t n = 1; n <= 30; ++n)
    stamps[n] = 1050.0 * n + (n >= 12 ? 950 : 0) - (n >= 15 ? 1050 : 0) - (n >= 25 ? 1051 : 0);
  // The box's "." became ","; in this locale it is read all the same.
  C().SetText("txtTimeDiff", "1,103");
  const uint32_t colour = C()("cmdCheckDiff").backColor;
  uint32_t colourAt20 = 0;
  // The red is there only during the run, so the colour is picked up at frame 20, after the first
  // wrong stamp at 12.
  waits->WhenDoEvents([&] { return form->lngCheckFrame == 20; }, [&] { colourAt20 = C()("cmdCheckDiff").backColor; });
  neighbours->main.currentFrame = 0;
  // Frame 7 plays the frame on display, to which the marker has to return when the check has moved
  // it.
  Readout().gAviFrameInfo.frameNumber = 7;
  form->cmdCheckDiff_Click();
  EXPECT_EQ(reads.size(), 29u);  // frames 1 .. 29
  EXPECT_EQ(form->lstWrongTs.items, (std::vector<std::string>{"00012  2.000", "00025  -0.001"}));
  EXPECT_EQ(colourAt20, 255u);
  EXPECT_EQ(C()("cmdCheckDiff").backColor, colour);
  EXPECT_EQ(C().Text("cmdCheckDiff"), "Check");
  EXPECT_EQ(form->lngCheckFrame, 1);
  EXPECT_EQ(neighbours->main.currentFrame, 7);  // back to the frame on display
  EXPECT_TRUE(shown.empty());                   // the check's selections show nothing
  // A click on a line shows the frame it names, here 12; a double click empties the list.
  form->lstWrongTs_Click(0);
  EXPECT_EQ(shown, std::vector<int32_t>{12});
  form->lstWrongTs_DblClick();
  EXPECT_TRUE(form->lstWrongTs.items.empty());
}

TEST_F(TimeStampTest, ShortRangeReadsOneFrameAndStopInLiveRestartsTheLiveReadout) {
  Camera("4");
  Range(1);
  // With a range of one frame the check still reads the frame it stands at, even 5, which is
  // outside the range. One stamp has no neighbour to compare with, so nothing is listed.
  form->lngCheckFrame = 5;
  form->cmdCheckDiff_Click();
  EXPECT_EQ(reads, std::vector<int32_t>{5});
  EXPECT_TRUE(form->lstWrongTs.items.empty());
  EXPECT_EQ(form->lngCheckFrame, 1);
  // Stopped by its button: it goes on at its frame next time; live restarts.
  Range(100);
  App().gActionState = ACTION_LIVE;
  waits->WhenDoEvents([&] { return true; }, [&] { form->cmdCheckDiff_Click(); });
  form->cmdCheckDiff_Click();
  // Stopped at its first yield, the check keeps 11 as the frame to go on with, whereas a finished
  // run returns to 1.
  EXPECT_EQ(form->lngCheckFrame, 11);
  EXPECT_EQ(neighbours->main.currentFrame, 0);
  EXPECT_NE(App().gbolLiveRestartRequested, 0);
}

TEST_F(TimeStampTest, TheWindowListsTheWrongStampsAndItsDoubleClickClearsThem) {
  // Only identified, without Camera(): the window form makes and loads its own model.
  ASSERT_NO_FATAL_FAILURE(Identify("4"));
  Range(20);
  // The step from 11 to 12 is 2 ms and the others are 1 ms, so a limit of 1.5 leaves one line in
  // the list.
  for (int32_t n = 1; n <= 20; ++n) stamps[n] = 1000.0 * n + (n >= 12 ? 1000 : 0);
  windowForm.Show(nullptr);
  QWidget* window = windowForm.Widget();
  ASSERT_TRUE(SetText(window, "txtTimeDiff", "1.5"));
  auto* limit = FindAs<QLineEdit>(window, "txtTimeDiff");
  window->activateWindow();
  limit->setFocus();
  EXPECT_TRUE(WaitUntil([&] { return limit->selectedText() == "1.5"; }));  // the whole text on focus
  ASSERT_TRUE(Press(window, "cmdCheckDiff"));
  auto* list = FindAs<QListWidget>(window, "lstWrongTs");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "00012  2.000");
  // The button's colour of the run is gone with it.
  auto* check = FindAs<QWidget>(window, "cmdCheckDiff");
  EXPECT_EQ(check->palette().color(QPalette::Button), window->palette().color(QPalette::Button));
  Screenshot(window, "frmAdjustCamPar-time-stamps");
  const QPoint line = list->visualItemRect(list->item(0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line);
  EXPECT_EQ(shown, std::vector<int32_t>{12});
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line);
  EXPECT_TRUE(WaitUntil([&] { return list->count() == 0; }));
}

// The image-size test steps the setup dialog's sensor window.
TEST_F(AdjustTest, ImageSizeTestStepsTheSensorWindowWithTheRandomSource) {
  Camera("4");
  CameraSetupForm setup;
  ShowSetupDialog(setup);
  ASSERT_NE(setup.Model(), nullptr);
  SetupControls& s = setup.Model()->c;
  // A constant random source makes the timer's interval predictable.
  vb::SetRandomSource([] { return 0.5; });
  const int32_t maxHeight = CamControl::AccessImageHeight(CamControl::GEOMETRY_MAXIMUM, 0);
  const int32_t maxWidth = CamControl::AccessImageWidth(CamControl::GEOMETRY_MAXIMUM, 0);
  const int32_t hStep = CamControl::AccessImagePar4(CamControl::GEOMETRY_PIXELS, 1, 0);
  const int32_t wStep = CamControl::AccessImagePar4(CamControl::GEOMETRY_PIXELS, 0, 0);
  ASSERT_GT(hStep, 0);
  form->cmdTestI_Click();
  EXPECT_EQ(C().Text("cmdTestI"), "Stop Test");
  EXPECT_EQ(C().Value("tmrTestI"), 200);
  EXPECT_NE(Svc().gbolImageSizeTest, 0);
  // One step below the greatest height and at the greatest width: the tick takes the height to its
  // maximum, while the width has no room left and starts over at 144.
  s.SetText("txtSensorParams", 1, std::to_string(maxHeight - hStep));
  s.SetText("txtSensorParams", 0, std::to_string(maxWidth));
  form->tmrTestI_Timer();
  EXPECT_EQ(s.Text("txtSensorParams", 1), std::to_string(maxHeight));
  EXPECT_EQ(s.Text("txtSensorParams", 0), "144");
  EXPECT_TRUE(setup.Model()->bolApplyText);
  EXPECT_EQ(C().Value("tmrTestI"), 5100);  // 0.5 x 200 + 5000
  EXPECT_TRUE(C()("tmrTestI").enabled);
  EXPECT_EQ(C().Text("lblTest"), "1");
  s.SetText("txtSensorParams", 0, std::to_string(144 - 2 * wStep));
  form->tmrTestI_Timer();
  // The height was at its maximum and starts over at 100.
  EXPECT_EQ(s.Text("txtSensorParams", 1), "100");
  EXPECT_EQ(s.Text("txtSensorParams", 0), "1280");
  form->StopImageSizeTest();
  EXPECT_EQ(C().Text("cmdTestI"), "Test");
  EXPECT_FALSE(C()("tmrTestI").enabled);
  EXPECT_EQ(Svc().gbolImageSizeTest, 0);
  EXPECT_FALSE(setup.Model()->bolApplyText);
  // The random source is global, so the constant must not stay behind for other tests.
  vb::SetRandomSource({});
  setup.Unload();
}

// Without the setup dialog the test loads it (not shown): a tick steps its
// sensor window and applies it all the same.
TEST_F(AdjustTest, ImageSizeTestLoadsTheSetupDialogWhenItIsNotLoaded) {
  Camera("4");
  SetUpDialogsSet();
  CameraSetupForm setup;
  // The setup form exists but is not loaded; starting the image-size test has to load it.
  ASSERT_FALSE(setup.IsLoaded());
  vb::SetRandomSource([] { return 0.25; });
  form->cmdTestI_Click();
  ASSERT_TRUE(setup.IsLoaded());
  ASSERT_NE(setup.Model(), nullptr);
  EXPECT_FALSE(setup.Widget()->isVisible());
  SetupControls& s = setup.Model()->c;
  const int32_t height = std::stoi(s.Text("txtSensorParams", 1));
  const int32_t hStep = CamControl::AccessImagePar4(CamControl::GEOMETRY_PIXELS, 1, 0);
  ASSERT_GT(hStep, 0);
  // Leaves room for one step, so the height is sure to grow instead of starting over.
  ASSERT_LE(height + hStep, CamControl::AccessImageHeight(CamControl::GEOMETRY_MAXIMUM, 0));
  // Counted from here, so that writes made while the dialog was loading do not pass for those of
  // the tick.
  const int writes = settingsWrites;
  form->tmrTestI_Timer();
  EXPECT_EQ(s.Text("txtSensorParams", 1), std::to_string(height + hStep));
  EXPECT_GT(settingsWrites, writes) << "assigned: the settings file written";
  EXPECT_EQ(C().Text("lblTest"), "1");
  EXPECT_EQ(C().Value("tmrTestI"), 5050);  // 0.25 x 200 + 5000
  EXPECT_TRUE(C()("tmrTestI").enabled);
  // Closed meanwhile: the next tick loads it again and goes on counting.
  setup.Unload();
  ASSERT_FALSE(setup.IsLoaded());
  form->tmrTestI_Timer();
  EXPECT_TRUE(setup.IsLoaded());
  EXPECT_FALSE(setup.Widget()->isVisible());
  EXPECT_EQ(C().Text("lblTest"), "2");
  form->StopImageSizeTest();
  vb::SetRandomSource({});
  setup.Unload();
}

TEST_F(AdjustTest, StopOfTheImageSizeTestWithoutTheFormOnlyClearsItsMark) {
  // The mark is set by hand, as if a test were running. Stopping it must not load the form just to
  // reach its timer.
  Svc().gbolImageSizeTest = -1;
  service.StopImageSizeTest();
  EXPECT_EQ(Svc().gbolImageSizeTest, 0);
  EXPECT_FALSE(windowForm.IsLoaded());
}

TEST_F(AdjustTest, StoreTestArmsFirstThenStoresEverySecondAndReadOffsetFollowsTheBox) {
  Camera("4");
  // The first click only changes the caption and leaves the timer off; the second one starts it
  // with an interval of 1000 ms.
  form->cmdpc_Click();
  EXPECT_EQ(C().Text("cmdpc"), "start test :pc");
  EXPECT_FALSE(C()("tmrTestpc").enabled);
  form->cmdpc_Click();
  EXPECT_EQ(C().Text("cmdpc"), "stop test :pc");
  EXPECT_TRUE(C()("tmrTestpc").enabled);
  EXPECT_EQ(C().Value("tmrTestpc"), 1000);
  const nvi::EmuCameraMark mark = camera->Mark();
  form->tmrTestpc_Timer();
  const auto commands = Commands(mark);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands[0], ":pc");
  EXPECT_TRUE(C()("tmrTestpc").enabled);
  // Stopped while the tick yields: the timer stays off.
  waits->WhenDoEvents([&] { return true; }, [&] { form->cmdpc_Click(); });
  form->tmrTestpc_Timer();
  EXPECT_FALSE(C()("tmrTestpc").enabled);
  EXPECT_EQ(C().Value("tmrTestpc"), 0);

  // The offset follows each change of the text, without Enter or leaving the box, and an empty box
  // means 0.
  C().SetText("txtReadOff", "4096");
  EXPECT_EQ(App().gFrameAddressOffset, 4096);
  C().SetText("txtReadOff", "");
  EXPECT_EQ(App().gFrameAddressOffset, 0);
}

}  // namespace
