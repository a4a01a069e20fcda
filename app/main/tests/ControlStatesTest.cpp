/*
 * Checks which menu items, toolbar images and other controls of a MainWindowModel are enabled,
 * checked, visible or pressed after the ControlStates calls and StatusDisplay::DoStopActions. Each
 * test starts from the stopped state that the fixture sets, calls the functions in sequence on the
 * one model, and reads the result back through helpers that condense it to a string or a list of
 * image names. The sequence bar calls go to a recording trigger installed as a neighbour, and the
 * virtual wait service counts how often the code yields.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CamState.h"
#include "neighbours/Neighbours.h"
#include "neighbours/TriggerDialog.h"
#include "testing/ServicesFixture.h"
#include "testing/VirtualWaitService.h"
#include "window/ControlStates.h"
#include "window/StatusDisplay.h"

namespace {

// The sequence bar's visibility calls (mode 6: value2 0 shows it).
class RecordingTrigger : public TriggerDialog {
 public:
  int16_t HandleSequenceBar(int16_t mode, int32_t& value, int32_t& value2) override {
    calls.emplace_back(mode, value2);
    (void)value;
    return 0;
  }
  // Searches from the newest call back, so the last mode 6 call decides. With no such call the bar
  // counts as shown.
  bool RingInfoShown() const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->first == 6) return it->second == 0;
    }
    return true;
  }
  std::vector<std::pair<int16_t, int32_t>> calls;
};

class ControlStatesTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    ResetCamState();
    Neighbours n;
    n.trigger = &trigger;
    InstallNeighbours(n);
    // Must come before SetMenuStateStop, which leaves the four play items disabled when this flag
    // is false.
    m.gbolPlayMenusEnabled = true;
    ControlStates::SetMenuStateStop(m);  // as the start-up leaves it
  }

  // One letter per play and record item: E enabled and checked, e enabled,
  // - disabled (C: checked though disabled).
  std::string Items() {
    std::string items;
    for (const char* name : kItems) {
      const auto& c = m(name);
      items += c.enabled ? (c.checked ? 'E' : 'e') : (c.checked ? 'C' : '-');
    }
    return items;
  }
  std::vector<std::string> PressedImages() {
    std::vector<std::string> pressed;
    // The button ids double as indexes into kToolbarImages, so TB_BACK to TB_LIVE must stay
    // consecutive. A button counts as pressed when its control carries the table's down picture.
    for (int b = TB_BACK; b <= TB_LIVE; ++b) {
      if (m(kToolbarImages[b].image).picture == kToolbarImages[b].down) pressed.push_back(kToolbarImages[b].image);
    }
    return pressed;
  }
  std::vector<std::string> UsableImages() {
    std::vector<std::string> usable;
    for (int b = TB_BACK; b <= TB_LIVE; ++b) {
      if (m(kToolbarImages[b].image).enabled) usable.push_back(kToolbarImages[b].image);
    }
    return usable;
  }

  // The order fixes the letter positions in Items(): "--e--eE" means that record and live are
  // enabled, stop is enabled and checked, and the four play items are disabled.
  static constexpr const char* kItems[7] = {"mnuBack", "mnuStepBack", "mnuStartRecord", "mnuStepForward",
                                            "mnuForward", "mnuLive", "mnuStop"};
  RecordingTrigger trigger;
  VirtualWaitService waits;
  MainWindowModel m;
};

TEST_F(ControlStatesTest, AfterStartUpAndAfterAStop) {
  EXPECT_EQ(Items(), "eeeeeeE");
  EXPECT_TRUE(PressedImages().empty());
  StatusDisplay::DoStopActions(m);
  EXPECT_EQ(Items(), "eeeeeeE");
  // The pressed stop image comes from DoStopActions; SetMenuStateStop alone left no image pressed.
  EXPECT_EQ(PressedImages(), std::vector<std::string>{"imgStop"});
  m.gbolPlayMenusEnabled = false;
  ControlStates::SetMenuStateStop(m);
  EXPECT_EQ(Items(), "--e--eE");
}

TEST_F(ControlStatesTest, LiveAndBack) {
  ControlStates::SetMenuStateLive(m);
  ControlStates::ShowToolbarButtonDown(m, TB_LIVE);
  ControlStates::Dis_EnableButtonsForLive(m, false);
  EXPECT_EQ(Items(), "-----Ee");  // mnuStartRecord ends disabled
  // The toolbar image stays usable although the menu item of the same function is disabled.
  EXPECT_TRUE(m("imgStartRecord").enabled);
  EXPECT_FALSE(trigger.RingInfoShown());
  EXPECT_EQ(PressedImages(), std::vector<std::string>{"imgLive"});
  EXPECT_EQ(m("imgBack").picture, "imgdisBack");
  EXPECT_FALSE(m("mnuSave2SDCard").enabled);
  ControlStates::Dis_EnableButtonsForLive(m, true);
  EXPECT_TRUE(trigger.RingInfoShown());
  EXPECT_EQ(m("imgBack").picture, "imgBackUp");
  EXPECT_EQ(waits.DoEventsCount(), 3);  // the pressed image and each enable call yield once
}

TEST_F(ControlStatesTest, RecordingLeavesOnlyRecordAndStop) {
  ControlStates::Dis_EnableButtonsForRecord(m, false);
  ControlStates::SetMenuStateRecord(m);
  ControlStates::ShowToolbarButtonDown(m, TB_START_RECORD);
  EXPECT_EQ(Items(), "--E---e");
  // The record image is pressed but not usable, while its menu item stays enabled and checked.
  EXPECT_EQ(UsableImages(), std::vector<std::string>{"imgStop"});
  EXPECT_FALSE(m("cmdConnect").enabled);
  EXPECT_TRUE(trigger.RingInfoShown());
  EXPECT_EQ(waits.DoEventsCount(), 1);  // the record procedure does not yield
}

TEST_F(ControlStatesTest, SaveRawOnlyForTheCameraSource) {
  Cam().CamVers.gFrameSource = 2;
  // Three different enable calls follow each other because none of them may enable mnuSaveRaw
  // while the source is 2.
  ControlStates::Dis_EnableButtonsForSave(m, true, true);
  ControlStates::Dis_EnableButtonsForLive(m, true);
  ControlStates::Dis_EnableButtonsForRecord(m, true);
  EXPECT_FALSE(m("mnuSaveRaw").enabled);
  EXPECT_TRUE(m("mnuSave").enabled);
  Cam().CamVers.gFrameSource = 0;
  ControlStates::Dis_EnableButtonsForSave(m, true, false);
  EXPECT_TRUE(m("mnuSaveRaw").enabled);
}

TEST_F(ControlStatesTest, OneToolbarImagePressedAtATime) {
  ControlStates::ShowToolbarButtonDown(m, TB_FORWARD);
  // A second press of the same button keeps it down; it does not toggle.
  ControlStates::ShowToolbarButtonDown(m, TB_FORWARD);
  EXPECT_EQ(PressedImages(), std::vector<std::string>{"imgForward"});
  ControlStates::ShowToolbarButtonDown(m, TB_BACK);
  EXPECT_EQ(PressedImages(), std::vector<std::string>{"imgBack"});
  // An id that belongs to none of the images releases the pressed one and is still stored as the
  // current button.
  ControlStates::ShowToolbarButtonDown(m, 9);
  EXPECT_TRUE(PressedImages().empty());
  EXPECT_EQ(m.gToolbarButtonDown, 9);
}

TEST_F(ControlStatesTest, ReconnectShowsTheProgressInPlaceOfTheRecordImage) {
  ControlStates::Dis_EnableButtonsForReconnect(m, false);
  // A reference into the model, so the checks after the second call see the bar's new state.
  const auto& bar = m("pgbReconnect");
  EXPECT_TRUE(bar.visible);
  EXPECT_EQ(bar.max, 8);
  EXPECT_EQ(bar.value, 1);
  EXPECT_FALSE(m("imgStartRecord").visible);
  EXPECT_FALSE(m("imgLive").enabled);
  EXPECT_EQ(m("imgLive").picture, "imgdisLive");
  ControlStates::Dis_EnableButtonsForReconnect(m, true);
  EXPECT_FALSE(bar.visible);
  EXPECT_TRUE(m("imgStartRecord").visible);
  EXPECT_TRUE(m("imgStartRecord").enabled);
  EXPECT_EQ(m("imgLive").picture, "imgLiveUp");
}

TEST_F(ControlStatesTest, TheCameraDialogGivesBackWhatItGreyed) {
  ControlStates::ShowToolbarButtonDown(m, TB_LIVE);
  // Disabled before the dialog greys the images, so giving back must restore this state rather
  // than enable both.
  m("imgStartRecord").enabled = false;
  ControlStates::RecLiveForCameraEnabeld(m, false);
  EXPECT_FALSE(m("imgLive").enabled);
  EXPECT_EQ(m("imgLive").picture, "imgdisLive");
  EXPECT_EQ(m("imgStartRecord").picture, "imgdisimgStandby");
  ControlStates::RecLiveForCameraEnabeld(m, true);
  EXPECT_TRUE(m("imgLive").enabled);
  EXPECT_FALSE(m("imgStartRecord").enabled);
  // Live was pressed before the greying, so its down picture returns; the record image gets its up
  // picture though it stays disabled.
  EXPECT_EQ(m("imgLive").picture, "imgLiveDown");
  EXPECT_EQ(m("imgStartRecord").picture, "imgStartRecordUp");
}

}  // namespace
