/*
 * Checks what StatusDisplay writes into the main window model, with no widgets involved. The first
 * fixture calls the display procedures directly and counts how often they yield. The second runs
 * the temperature poll through timer ticks and the message loop against an emulated camera, then
 * reads the label's colourings from the neighbours' call log. Times are virtual, so a minute
 * between two polls costs no real minute.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "conversions/Temperature.h"
#include "state/CameraAccessLock.h"
#include "testing/EmulatedCameraFixture.h"
#include "menus/MenuCommands.h"
#include "testing/VirtualWaitService.h"
#include "window/StatusDisplay.h"
#include "window/frmMain.h"

namespace {

// GoogleTest builds a new fixture for each test, so the model starts from its constructor's values
// each time.
class StatusDisplayTest : public ServicesFixture {
 protected:
  VirtualWaitService waits;
  MainWindowModel m;
};

// One status code with the caption, colour and visibility expected of lblStatus. Colours carry red
// in the low byte: 255 is red, 65280 (0x00FF00) is green.
struct StatusCase {
  int16_t code;
  const char* caption;
  uint32_t color;
  bool statusShown;
};

TEST_F(StatusDisplayTest, EachCodeItsCaptionAndColour) {
  const StatusCase cases[] = {
      {2, "Live", 65280, true},       {3, "Timeout", 255, true},          {6, "Record", 65280, true},
      {12, "Record", 65280, true},    {9, "Live / Start Frame", 65280, true},
      {10, "Live/ext.Trigger", 65280, true},                               {11, "Live / ext.Trigger", 65280, true},
      {14, "no file", 255, true},     {1, "", 65280, false},              {15, "", 65280, false},
      {4, "", 65280, true},           {5, "", 65280, true},               {7, "", 65280, true},
      {8, "", 65280, true},           {13, "", 65280, true},
  };
  // The codes in the table differ from each other because a repeated code is ignored. The frame
  // number is refilled with "17" in each round, so finding it empty proves that this very call
  // cleared it.
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.code);
    m("lblFrameNumber").caption = "17";
    StatusDisplay::DispStatus(m, c.code);
    EXPECT_EQ(m("lblStatus").caption, c.caption);
    EXPECT_EQ(m("lblStatus").foreColor, c.color);
    EXPECT_EQ(m("lblStatus").visible, c.statusShown);
    // Both labels have the same place on the tool bar, so one has to be hidden while the other
    // shows.
    EXPECT_EQ(m("lblTimeStamp").visible, !c.statusShown);
    EXPECT_EQ(m("lblFrameNumber").caption, "");
  }
}

TEST_F(StatusDisplayTest, TheSameCodeTwiceChangesNothing) {
  StatusDisplay::DispStatus(m, 3);
  m("lblFrameNumber").caption = "17";
  StatusDisplay::DispStatus(m, 3);
  // Two calls but one yield: the second call with code 3 returns before it yields or clears the
  // frame number. Code 2 afterwards shows that a different code still gets through.
  EXPECT_EQ(waits.DoEventsCount(), 1);
  EXPECT_EQ(m("lblFrameNumber").caption, "17");
  StatusDisplay::DispStatus(m, 2);
  EXPECT_EQ(m("lblStatus").caption, "Live");
  EXPECT_EQ(m("lblStatus").foreColor, 65280u);
}

// The constructor hides lblInfo2, and a click leaves it hidden. Once shown with a text, a click
// hides it and empties the caption.
TEST_F(StatusDisplayTest, HiddenDiagnosticLabelsDoNothing) {
  StatusDisplay::lblInfo2_Click(m);
  EXPECT_FALSE(m("lblInfo2").visible);
  m("lblInfo2").visible = true;
  m("lblInfo2").caption = "x";
  StatusDisplay::lblInfo2_Click(m);
  EXPECT_FALSE(m("lblInfo2").visible);
  EXPECT_EQ(m("lblInfo2").caption, "");
}

// The temperature poll against the emulated camera 7500 (type 6) on the
// camera's virtual clock, with a limit of 45 for its family.
class CameraTemperatureTest : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    const auto program = root / "program";
    std::filesystem::create_directories(program);
    App().gstrAppPath = program.string();
    WriteFile(program / "CameraTemperatureLimits.ini", "[Temperature limits]\r\nKestra6=45\r\n");
    Connect("7500");
    UseVirtualTime();
    auto& vers = Cam().CamVers;
    // Written after Connect, so these values replace whatever connecting left there; type 6 goes
    // with the Kestra6 entry of the limits file.
    vers.CameraType = 6;
    vers.lngSubKind = 0;
    vers.bolIdentified = -1;
    CamControl::SetTimerHandler(WaitService::TMR_CAMERA_TEMP, [this] { StatusDisplay::tmrCameraTemp_Timer(m); });
    m("tmrCameraTemp").enabled = true;
    CamControl::Waits().SetTimer(WaitService::TMR_CAMERA_TEMP, StatusDisplay::CAMERA_TEMP_FIRST_MS, true);
  }
  void TearDown() override {
    // The handler captures this fixture, so it is taken out before the fixture and its model are
    // destroyed.
    CamControl::SetTimerHandler(WaitService::TMR_CAMERA_TEMP, {});
    EmulatedCameraFixture::TearDown();
  }
  // Runs the message loop until the label has been coloured n times;
  // the virtual time then.
  int64_t UntilColoured(size_t n) {
    while (Colourings() < n && waits->NowMs() < 200000) CamControl::Waits().DoEvents();
    // The loop also ends at 200000 ms, so a poll that never comes fails the caller's upper bound.
    // Three polls need about 2000 + 2 * 60000 = 122000 ms and fit below it.
    return waits->NowMs();
  }
  size_t Colourings() const {
    size_t count = 0;
    // rfind from position 0 can match at the start only, which makes it a prefix test.
    for (const auto& call : neighbours->log.calls) count += call.rfind("lblCameraTemp(", 0) == 0 ? 1 : 0;
    return count;
  }
  // Searches from the newest entry backwards; without a colouring the result is empty and equals
  // none of the expected texts.
  std::string LastColouring() const {
    for (auto it = neighbours->log.calls.rbegin(); it != neighbours->log.calls.rend(); ++it) {
      if (it->rfind("lblCameraTemp(", 0) == 0) return *it;
    }
    return {};
  }
  MainWindowModel m;
};

TEST_F(CameraTemperatureTest, FirstAfterTwoSecondsThenEveryMinute) {
  const int64_t first = UntilColoured(1);
  EXPECT_GE(first, 2000);
  EXPECT_LT(first, 2600);
  EXPECT_EQ(LastColouring(), "lblCameraTemp(32768,enabled)");  // "38.50 C" below 45
  EXPECT_EQ(waits->TimerInterval(WaitService::TMR_CAMERA_TEMP), 60000);
  camera->ApplyFault("replace=T:45.00 C");
  const int64_t second = UntilColoured(2);
  // The first colouring may come up to 600 ms after 2000, so the distance to the second may fall
  // short of a minute by as much.
  EXPECT_GE(second - first, 60000 - 600);
  EXPECT_LT(second - first, 60600);
  EXPECT_EQ(LastColouring(), "lblCameraTemp(255,enabled)");  // at the limit: red
  camera->SetFaults({});
  camera->ApplyFault("short=T:0");
  UntilColoured(3);
  double t = 0;
  // t starts at 0, so the -100 must come from the call: the shortened answer has replaced the last
  // good reading.
  CamControl::ReadTemperatureLimits(CamControl::TEMP_GET, t, 0);
  EXPECT_EQ(t, -100);
}

TEST_F(CameraTemperatureTest, ATickWhileTheChannelIsTakenSendsNothing) {
  // With the channel held by another owner, the tick due at 2000 ms finds it taken; running on to
  // 3000 ms makes sure that the tick has passed.
  CamControl::CameraAccessLock(CamControl::LOCK_ENTER, CamControl::LOCK_OWNER_REMOTE_CAMERA);
  while (waits->NowMs() < 3000) CamControl::Waits().DoEvents();
  EXPECT_EQ(Colourings(), 0u);
  EXPECT_EQ(waits->TimerInterval(WaitService::TMR_CAMERA_TEMP), 60000);  // the tick came and was lost
  CamControl::CameraAccessLock(CamControl::LOCK_LEAVE, CamControl::LOCK_OWNER_REMOTE_CAMERA);
}

// The temperature display switched on from its menu item: the camera is
// asked 50 ms later, then every minute.
TEST_F(CameraTemperatureTest, TheMenuItemSwitchedOnAsksTheCamera50MsLater) {
  frmMain form;  // its own handler of the temperature timer, as in the program
  // Stops the two-second timer armed in SetUp, so the click is what starts the poll.
  CamControl::Waits().SetTimer(WaitService::TMR_CAMERA_TEMP, 0, false);
  // The item is ticked by design; it is cleared here so that the click switches it on.
  form.Model()("mnuCameraTemp").checked = false;
  camera->ApplyFault("replace=T:46.00 C");
  const int64_t start = waits->NowMs();
  form.Menus().mnuCameraTemp_Click();
  EXPECT_TRUE(form.Model()("mnuCameraTemp").checked);
  const int64_t at = UntilColoured(1);
  EXPECT_GE(at - start, 50);
  EXPECT_LT(at - start, 600);
  EXPECT_EQ(LastColouring(), "lblCameraTemp(255,enabled)") << "46.00 C at or over 45: red";
  EXPECT_EQ(waits->TimerInterval(WaitService::TMR_CAMERA_TEMP), 60000);
}

}  // namespace
