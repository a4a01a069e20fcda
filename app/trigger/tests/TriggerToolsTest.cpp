// The trigger values sent to the emulated camera, the image-trigger area on
// the picture, the camera dialog's labels and the reloads of open tool
// windows.

#include <gtest/gtest.h>

#include <QLabel>

#include "frames/FrameRanges.h"

#include "AppState.h"
#include "CamState.h"
#include "TriggerFixture.h"
#include "flat/FlatApis.h"
#include "requests/RemoteCamera.h"
#include "testing/EmulatedCameraFixture.h"
#include "tools/TriggerTools.h"

namespace {

using namespace trigger;

// Checks the trigger tools from two sides: one fixture connects an emulated camera and compares
// the command strings it received, the other compares recorded picture and form calls as text, in
// order. A stub that returns 0 takes the place of one flat API entry for the camera tests. The
// region test and the reload test are sequences: region ids, stored areas and loaded flags carry
// over from step to step, so their steps cannot be reordered or dropped singly.
int32_t SetParamOk(const char*, const char*, int32_t) { return 0; }

class TriggerValuesEmulated : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    UseVirtualTime();
    // Set after the base fixture is up and given back as nullptr before the base goes down, so the
    // stub is in place just for the span of one test.
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&SetParamOk));
    App().gaCamParSetIndex[0][1] = kSet;
  }
  void TearDown() override {
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
    EmulatedCameraFixture::TearDown();
  }
  // The commands the camera received for one call.
  std::vector<std::string> SentBy(int16_t first, int16_t second, int16_t third) {
    // The mark is taken after connecting and identifying, so the commands of those steps stay out
    // of the result.
    const nvi::EmuCameraMark mark = camera->Mark();
    SendTriggerValues(kSet, first, second, third);
    std::vector<std::string> names;
    for (const auto& step : camera->Since(mark)) names.push_back(step.text);
    return names;
  }
  static constexpr int16_t kSet = 1;
};

TEST_F(TriggerValuesEmulated, TheRequestsByCameraTypeInTheirOrder) {
  // Type 7: the release condition and the threshold as register words
  // (352, 351), then the area (323).
  Connect("5424");
  // SendTriggerValues picks its requests by the camera type, and the test does not set that type
  // itself, so the identification has to succeed before the first SentBy.
  ASSERT_EQ(CamControl::RemoteCamera(kSet, CamControl::PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
  const std::vector<std::string> area7 = {":GW0A180000", ":GW0A200000", ":GW0A080000", ":GW0A100000", ":GW0A0000"};
  std::vector<std::string> all = {":GW0A3000", ":GW0A2800"};
  all.insert(all.end(), area7.begin(), area7.end());
  // Seven commands for three flags: one for the first, one for the second and five for the area.
  EXPECT_EQ(SentBy(-1, -1, -1), all);
  EXPECT_EQ(SentBy(-1, 0, 0), std::vector<std::string>{":GW0A3000"});
  EXPECT_EQ(SentBy(0, -1, 0), std::vector<std::string>{":GW0A2800"});
  EXPECT_EQ(SentBy(0, 0, -1), area7);
  // A flag counts only as True (-1).
  EXPECT_TRUE(SentBy(1, 1, 1).empty());
}

TEST_F(TriggerValuesEmulated, TypesOneToFiveTakeTheRegisterCommands) {
  Connect("3");
  ASSERT_EQ(CamControl::RemoteCamera(kSet, CamControl::PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
  // The first flag accounts for the command before :rA000 and the area for the four behind it,
  // since the second flag alone sends just :rA000.
  EXPECT_EQ(SentBy(-1, -1, -1),
            (std::vector<std::string>{":rB000", ":rA000", ":r8000", ":r9FFF", ":rC000", ":rdFFF"}));
  EXPECT_EQ(SentBy(0, -1, 0), std::vector<std::string>{":rA000"});
}

class TriggerToolsTest : public TriggerFixture {
 protected:
  void SetUp() override {
    TriggerFixture::SetUp();
    App().gaLangText[0][312] = "Trigger area";
    Area(110, 52, 64, 32);
    auto& par = App().gaCamPar;
    const int16_t set = KGRAB::GetCamParSetBase();
    // The frame starts at 100/50 and the area at 110/52, in the same coordinates; the region is
    // expected at the difference, 10/2.
    par(set, CP_FrameLeft) = 100;
    par(set, CP_FrameTop) = 50;
  }
  void Area(double left, double top, double width, double height) {
    auto& par = App().gaCamPar;
    const int16_t set = KGRAB::GetCamParSetBase();
    par(set, CP_Glintra_left) = left;
    par(set, CP_Glintra_top) = top;
    par(set, CP_Glintra_width) = width;
    par(set, CP_Glintra_height) = height;
  }
  // Returns the region calls so far and empties the whole record, other calls included, so each
  // check sees only what came after the one before. Refreshes and paint switches are filtered out.
  std::vector<std::string> Roi() {
    std::vector<std::string> calls;
    for (const auto& c : Calls())
      if (c.find("Roi") != std::string::npos) calls.push_back(c);
    Calls().clear();
    return calls;
  }
};

TEST_F(TriggerToolsTest, TheImageTriggerAreaAsARegionOfThePicture) {
  // Starts with painting off because the move switches it on for its own work; the check below can
  // then tell a restored state from one left on.
  neighbours->picture.paint = false;
  MoveGlintraRoiOnDisplay(false);
  EXPECT_EQ(App().glngGlintraRoiId, 1);
  // The colour 65535 is 0xFFFF, set here because the action state is not live.
  EXPECT_EQ(Roi(), (std::vector<std::string>{"AddRoi(10,2,64,32)", "SetRoiCaption(1,Trigger area)",
                                             "SetRoiActiveBorder(1,1)", "SetRoiVisible(1,1)",
                                             "SetRoiColor(1,65535)"}));
  EXPECT_FALSE(neighbours->picture.paint);  // painting as it was
  // Shown again: moved; while live it keeps the display's colour.
  App().gActionState = ACTION_LIVE;
  // An area on the frame's very corner gives offset 0/0, which still counts as on the frame.
  // Caption, border and visibility are set only when the region is added, so a move is the single
  // call expected.
  Area(100, 50, 8, 8);
  MoveGlintraRoiOnDisplay(false);
  EXPECT_EQ(Roi(), std::vector<std::string>{"RoiMove(1,0,0,8,8)"});
  // Off the frame: not shown, not moved; a hide removes it all the same.
  Area(99, 50, 8, 8);
  // 99 - 100 gives x = -1, so the call returns before it touches the picture and the old region
  // keeps its id 1.
  MoveGlintraRoiOnDisplay(false);
  EXPECT_TRUE(Roi().empty());
  EXPECT_EQ(App().glngGlintraRoiId, 1);
  MoveGlintraRoiOnDisplay(true);
  EXPECT_EQ(Roi(), std::vector<std::string>{"DeleteRoi(1)"});
  EXPECT_EQ(App().glngGlintraRoiId, 0);
  // With the id already 0 and the area still off the frame, a second hide has nothing to do.
  MoveGlintraRoiOnDisplay(true);
  EXPECT_TRUE(Roi().empty());
  // No area: nothing.
  Area(110, 52, 0, 32);
  // The position is valid again; the width of 0 alone keeps the area from being shown.
  MoveGlintraRoiOnDisplay(false);
  EXPECT_TRUE(Roi().empty());
  // Refresh: removed while the image trigger is off.
  Area(110, 52, 64, 32);
  App().gActionState = 0;
  const int16_t set = KGRAB::GetCamParSetBase();
  App().gaCamPar(set, CP_Glintra_active) = 1;
  RefreshGlintraRoiOnDisplay();
  // Region 1 was deleted above, so this is a newly added one, and the picture gives it the next
  // id.
  EXPECT_EQ(App().glngGlintraRoiId, 2);
  App().gaCamPar(set, CP_Glintra_active) = 0;
  RefreshGlintraRoiOnDisplay();
  EXPECT_EQ(App().glngGlintraRoiId, 0);
}

TEST_F(TriggerToolsTest, TheCameraDialogsLabelsForCamerasWithoutASeparateEdge) {
  WidgetStandIn camera("frmCamera");
  QLabel* syncIn = camera.Add<QLabel>("lblSyncIn", "Sync in");
  QLabel* trigger = camera.Add<QLabel>("lblTrigger", "Trigger");
  QLabel* edge = camera.Add<QLabel>("lblEdge", "Edge");
  QLabel* edgePicture = camera.Add<QLabel>("picTriggerEdge");
  // The two labels differ in x and in y, so the checks below show that the edge label takes over
  // only the left position: x becomes 20, y stays 40.
  syncIn->setGeometry(20, 10, 60, 16);
  edge->setGeometry(200, 40, 50, 16);
  // Any value but 0 means a separate edge, and the labels must stay untouched.
  Cam().CamVers.bolSeparateTriggerEdge = -1;
  CompactCameraFormLabels();
  EXPECT_EQ(syncIn->text(), "Sync in");
  EXPECT_FALSE(trigger->isHidden());
  Cam().CamVers.bolSeparateTriggerEdge = 0;
  CompactCameraFormLabels();
  EXPECT_EQ(syncIn->text(), "Sync in + Trigger");
  EXPECT_EQ(edge->x(), 20);
  EXPECT_EQ(edge->y(), 40);
  EXPECT_TRUE(trigger->isHidden());
  EXPECT_TRUE(edgePicture->isHidden());
}

TEST_F(TriggerToolsTest, OpenToolWindowsAreReloadedInPlace) {
  FakeForm main("frmMain");
  FakeForm cameraForm("frmCamera");
  FakeForm deadPixels("frmDetectDeadPix");
  FakeForm trigger("frmTrigger");
  FakeForm about("frmAbout", false);
  deadPixels.left = 700;
  deadPixels.top = 800;
  // Type 6 unloads the dead pixel window and does not bring it back, while the camera dialog is
  // reloaded in either case.
  Cam().CamVers.CameraType = 6;
  ReloadCameraFormsIfOpen();
  EXPECT_EQ(cameraForm.calls, (std::vector<std::string>{"Unload", "Load", "Show(frmMain)"}));
  EXPECT_EQ(deadPixels.calls, std::vector<std::string>{"Unload"});
  EXPECT_FALSE(deadPixels.loaded);
  // The unload above left the form marked as not loaded; without this the reload for type 3 would
  // pass it over.
  deadPixels.loaded = true;
  deadPixels.calls.clear();
  deadPixels.left = 700;
  deadPixels.top = 800;
  Cam().CamVers.CameraType = 3;
  ReloadCameraFormsIfOpen();
  EXPECT_EQ(deadPixels.calls, (std::vector<std::string>{"Unload", "Load", "Show(frmMain)"}));
  EXPECT_EQ(deadPixels.left, 700);
  EXPECT_EQ(deadPixels.top, 800);
  // The camera dialog loaded by a connection and never opened (or closed to
  // hidden): renewed, and it stays off the screen.
  cameraForm.calls.clear();
  // This call is itself recorded and is the first "Hide" in the list below; the last one comes
  // from the reload.
  cameraForm.Hide();
  ReloadCameraFormsIfOpen();
  EXPECT_EQ(cameraForm.calls, (std::vector<std::string>{"Hide", "Unload", "Load", "Hide"}));
  EXPECT_FALSE(cameraForm.IsShown());
  // Without the camera dialog nothing is reloaded.
  cameraForm.loaded = false;
  deadPixels.calls.clear();
  ReloadCameraFormsIfOpen();
  EXPECT_TRUE(deadPixels.calls.empty());

  App().gTriggerFormClosed = -1;
  ReloadTriggerFormIfOpen();
  EXPECT_EQ(trigger.calls, (std::vector<std::string>{"Unload", "Load", "Hide"}));
  App().gTriggerFormClosed = 0;
  // The previous reload left the form hidden, and a hidden form stays hidden even when no hiding
  // is asked for, as with the camera dialog above. It has to be shown before a reload can end in
  // Show.
  trigger.Show(nullptr);  // opened again
  trigger.calls.clear();
  ReloadTriggerFormIfOpen();
  EXPECT_EQ(trigger.calls, (std::vector<std::string>{"Unload", "Load", "Show(frmMain)"}));
  // This form was created with false as its loaded state, so the lookup does not find it and no
  // call reaches it.
  ReloadAboutFormIfOpen();
  EXPECT_TRUE(about.calls.empty());
  // Through the neighbour, as camera control calls it.
  FakeForm adjust("frmAdjustCamPar");
  module.ReloadAdjustCamParFormIfOpen();
  EXPECT_EQ(adjust.calls, (std::vector<std::string>{"Unload", "Load", "Show(frmMain)"}));
}

}  // namespace
