/*
 * Tests the adjustment form's model and window against an emulated camera. The tests identify a
 * camera type, operate controls by name and compare the commands sent since a mark with the
 * expected texts. Stored parameters, settings file writes and displayed texts are checked
 * alongside. The link test runs inside its own button handler, so it is stopped from a hook of the
 * virtual wait service. The last test opens the window and reaches it through the ServiceTools
 * interface.
 */
#include <gtest/gtest.h>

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
    // The forms go before the base fixture is torn down. The write observer captures this fixture,
    // so it must be removed before the fixture is destroyed.
    form.reset();
    windowForm.Unload();
    deadPix.Unload();
    KGRAB::SetSettingsWriteObserverForTest(nullptr);
    ServiceFormFixture::TearDown();
  }
  void Camera(const std::string& model) {
    // A fatal failure inside Identify would only leave Identify; the wrapper ends this function
    // too, so no form is loaded for an unidentified camera.
    ASSERT_NO_FATAL_FAILURE(Identify(model));
    // Registers 1 to 8 get 10, 20 .. 80 before Form_Load takes them over, so a later check can
    // tell from the value which register it came from.
    for (int16_t i = 1; i <= 8; ++i) CamControl::SetRegisterTable(0, i, static_cast<int16_t>(10 * i));
    form = std::make_unique<AdjustCamPar>();
    form->Form_Load();
  }
  SetupControls& C() { return form->Controls(); }

  std::unique_ptr<AdjustCamPar> form;
  AdjustCamParForm windowForm;
  DetectDeadPixForm deadPix;
  int settingsWrites = 0;
};

TEST_F(AdjustTest, RegisterNamesByCameraType) {
  // Entry 0 is empty so that the names are indexed by register number, 1 to 8.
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
  // Commands are compared from this mark on, which leaves out the traffic of identifying and
  // loading.
  nvi::EmuCameraMark mark = camera->Mark();
  C().SetValue("sldRegAx", 3, 200);
  // The command holds the register number and the value as two hex digits: 200 is C8.
  EXPECT_EQ(Commands(mark), std::vector<std::string>{":a3C8"});
  EXPECT_EQ(C().Text("txtRegAx", 3), "200");
  mark = camera->Mark();
  C().SetText("txtRegAx", 2, "300");
  // Enter (13) commits the text and is itself swallowed. 300 is limited to 255, and although text
  // and slider both change, just one command may go out.
  EXPECT_EQ(C().KeyPress("txtRegAx", 2, 13), 0);
  EXPECT_EQ(C().Text("txtRegAx", 2), "255");
  EXPECT_EQ(C().Value("sldRegAx", 2), 255);
  EXPECT_EQ(Commands(mark), std::vector<std::string>{":a2FF"});
  mark = camera->Mark();
  C().SetText("txtRegAx", 2, "");
  // Losing the focus commits as well; an empty text counts as 0.
  C().LostFocus("txtRegAx", 2);
  EXPECT_EQ(C().Text("txtRegAx", 2), "0");
  EXPECT_EQ(Commands(mark), std::vector<std::string>{":a200"});
  EXPECT_EQ(C().KeyPress("txtRegAx", 2, 'x'), 0);  // refused
  // Cancel: back to the values of the load.
  mark = camera->Mark();
  form->cmdCancel_Click();
  const auto commands = Commands(mark);
  // Cancel sends one command per register, so index 1 is register 2 with 20 (hex 14) and index 2
  // is register 3 with 30 (hex 1E).
  ASSERT_EQ(commands.size(), 8u);
  EXPECT_EQ(commands[1], ":a214");
  EXPECT_EQ(commands[2], ":a31E");
  EXPECT_EQ(C().Value("sldRegAx", 2), 20);
}

TEST_F(AdjustTest, DefaultOfType6WritesOnlyItsThreeRegisters) {
  Camera("7500");
  const nvi::EmuCameraMark mark = camera->Mark();
  form->cmdDefault_Click();
  // The defaults in decimal are 200, 70 and 255; no command for registers 4 to 8 may follow.
  EXPECT_EQ(Commands(mark), (std::vector<std::string>{":a1C8", ":a246", ":a3FF"}));
  EXPECT_EQ(C().Text("txtRegAx", 1), "200");
}

TEST_F(AdjustTest, BlackLevelRegisterOfType3ReachesItsParameter) {
  Camera("3");
  // The slider alone sets the register; TakeRegAxValues then carries its value into the black
  // level parameter and that parameter's text box.
  C().SetValue("sldRegAx", 6, 77);
  form->TakeRegAxValues();
  EXPECT_EQ(App().gaCamPar(0, CP_BlackLevel), 77);
  EXPECT_EQ(C().Text("txtCamParValue", CP_BlackLevel), "77");
}

TEST_F(AdjustTest, ParameterKeysStoreOnlyTheSensorTimingRows) {
  Camera("3");
  nvi::EmuCameraMark mark = camera->Mark();
  C().SetText("txtCamParValue", 6, "123");
  EXPECT_EQ(C().KeyPress("txtCamParValue", 6, 13), 0);
  EXPECT_EQ(App().gaCamPar(0, CP_ROT_3000), 123);
  EXPECT_EQ(settingsWrites, 1);
  EXPECT_TRUE(Commands(mark).empty());
  // Row 9 is not a stored row: Enter leaves the parameter as it was, and the write count stays at
  // the 1 from row 6.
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
  // Only the start of the first command is compared, so the test does not depend on the parameter
  // values that follow it.
  EXPECT_EQ(commands[0].substr(0, 3), ":?f");
}

TEST_F(AdjustTest, FpnMultiplierSendsOnlyAChangedValue) {
  Camera("7500");
  // The stored value equals the text typed next, so leaving the box sends nothing. 400 is then
  // limited to 255, which differs from 12 and is sent.
  App().gaCamPar(0, CP_FPN_multiplier_for_vymar) = 12;
  nvi::EmuCameraMark mark = camera->Mark();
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
  // Set before the dead-pixel form loads, so that its box starts ticked and the unticking can be
  // seen.
  App().gaCamPar(0, CP_enable_ADC_offset_table) = 1;
  deadPix.Show(nullptr);
  ASSERT_NE(deadPix.Model(), nullptr);
  EXPECT_EQ(deadPix.Model()->Controls().Value("chkCorrectDeadPixCam", 1), 1);
  const nvi::EmuCameraMark mark = camera->Mark();
  form->cmdADCselfCalibration_Click();
  const auto commands = Commands(mark);
  ASSERT_EQ(commands.size(), 3u);
  // These checks are fatal because the rest of the text is parsed as a hex number below.
  ASSERT_EQ(commands[0].substr(0, 3), ":r6");
  ASSERT_EQ(commands[1].substr(0, 3), ":r6");
  // Mask 0x30 picks bits 4 and 5: the first write clears both, the second sets both again.
  EXPECT_EQ(std::stoi(commands[0].substr(3), nullptr, 16) & 0x30, 0);
  EXPECT_EQ(std::stoi(commands[1].substr(3), nullptr, 16) & 0x30, 0x30);
  EXPECT_EQ(commands[2], ":Dci00");
  EXPECT_EQ(App().gaCamPar(0, CP_enable_ADC_offset_table), 0);
  EXPECT_EQ(deadPix.Model()->Controls().Value("chkCorrectDeadPixCam", 1), 0);
  // The suppress flag must be back at 0, or later clicks on the box would stay without effect.
  EXPECT_EQ(Svc().gbolSuppressCorrectionClick, 0);
}

// One cycle of the link test: the test is stopped by its button at the end
// of the first cycle.
void RunOneCycle(AdjustCamPar& form, VirtualWaitService& waits) {
  // The hook has to be in place before the first click, which returns only when the test has
  // ended. The second click comes from the wait inside that run.
  waits.WhenDoEvents([&] { return form.dblCycles >= 1; }, [&] { form.cmdTest_Click(); });
  form.cmdTest_Click();
}

TEST_F(AdjustTest, LinkTestCountsEchoesByPhase) {
  Camera("4");
  C().SetValue("chkTestPhase", 2, 1);
  C().SetValue("chkTestPhase", 3, 1);
  C().SetValue("chkLen", 1);
  // 11 is the length of the test string ":R240028000".
  EXPECT_EQ(C().Text("txtLen"), "11");
  EXPECT_EQ(C().Text("txtReqLen"), "11");
  struct Case {
    nvi::EmuCameraFaults::Echo echo;
    // A wrong byte is a compare error only, a missing echo a receive error only. The last
    // character '0' is 0x30, and 0x30 ^ 0x20 gives 0x10.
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
    // Each case must start from zero counts, as exactly one cycle is expected; the tool tips are
    // emptied so that a text from the case before cannot be mistaken for a new one.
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
    // The query must find the camera access lock free once the test has stopped.
    EXPECT_EQ(CamControl::CameraAccessLock(CamControl::LOCK_QUERY, owner), 0);
  }
  // Without "check" nothing is compared; "RECEIVE" without "string" reads nothing.
  nvi::EmuCameraFaults faults;
  faults.echo = nvi::EmuCameraFaults::Echo::WRONG_BYTE;
  camera->SetFaults(faults);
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
  C().SetText("txtBaudrate", " 57600.7x");
  form->cmdBaud_Click();
  // The leading number is read and its fraction cut off: 57600.7 becomes 57600, not 57601.
  EXPECT_EQ(C().Text("txtBaudrate"), "57600");
}

TEST_F(AdjustTest, NeighbourReachesTheOpenFormOnly) {
  ServiceTools& tools = service;
  EXPECT_FALSE(tools.AdjustFormLoaded());
  Camera("4");
  // Camera() was needed for the identification; its bare model is dropped because the window form
  // brings its own.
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
    ASSERT_TRUE(Press(window, "optSet1", page));
    EXPECT_EQ(Svc().gintAdjustParPage, page);
    Screenshot(window, QString("frmAdjustCamPar-page%1").arg(page));
  }
  // During the link test.
  nvi::EmuCameraFaults faults;
  faults.echo = nvi::EmuCameraFaults::Echo::VERBATIM;
  camera->SetFaults(faults);
  m.Controls().SetValue("chkTestPhase", 2, 1);
  m.Controls().SetValue("chkTestPhase", 3, 1);
  m.Controls().SetValue("chkLen", 1);
  // Set before the button is pressed, since the press returns only after the test; the picture and
  // the "Stop Test" caption exist only while it runs.
  waits->WhenDoEvents([&] { return m.dblCycles >= 3; }, [&] {
    Screenshot(window, "frmAdjustCamPar-link-test");
    EXPECT_EQ(Text(window, "cmdTest"), "Stop Test");
    m.cmdTest_Click();
  });
  ASSERT_TRUE(Press(window, "cmdTest"));
  EXPECT_EQ(Text(window, "lblCountCycles"), "3");
  ASSERT_TRUE(Press(window, "cmdClose"));
  EXPECT_FALSE(tools.AdjustFormLoaded());
  // The form counts as closed at once, but its window is unloaded later, hence the wait.
  EXPECT_TRUE(WaitUntil([&] { return !windowForm.IsLoaded(); }));
  // The page chosen last is shown at the next load.
  windowForm.Show(nullptr);
  // Page 3 was pressed last; its number is kept in the service state, which outlives the form.
  EXPECT_TRUE(windowForm.Model()->Controls()("fraAdjust", 3).visible);
  EXPECT_FALSE(windowForm.Model()->Controls()("fraAdjust", 0).visible);
}

}  // namespace
