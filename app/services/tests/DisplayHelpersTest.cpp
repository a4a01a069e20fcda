/*
 * Covers the small display helpers: stored values, labels, combo lookup, the white balance region,
 * the frame list box and the time labels. FakeNeighbours stands in for the windows and the camera;
 * it supplies their state and records calls as texts in fakes.log.calls, so many checks compare
 * the exact order of calls. App() holds the shared state, such as language texts, region ids and
 * the play list, which the tests set before calling.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include "AppState.h"
#include "display/DisplayHelpers.h"
#include "testing/FakeNeighbours.h"
#include "testing/ServicesFixture.h"
#include "vb/VbDate.h"

namespace {

class DisplayHelpersTest : public ServicesFixture {
 protected:
  FakeNeighbours fakes;
};

TEST_F(DisplayHelpersTest, StoredValuesAndSmallHelpers) {
  EXPECT_EQ(KGRAB::CutRangeFrom(0), 0);
  // A nonzero value is stored and returned; the 0 in the next call only asks for it and gets 5
  // back.
  EXPECT_EQ(KGRAB::CutRangeFrom(5), 5);
  EXPECT_EQ(KGRAB::CutRangeFrom(0), 5);
  EXPECT_EQ(KGRAB::CutRangeTo(-3), 0);
  EXPECT_EQ(KGRAB::PlaySingleFrame(9), 9);
  EXPECT_EQ(KGRAB::AccessLiveFlag(1), 1);
  // Here -1 is the question and leaves the stored 1 alone.
  EXPECT_EQ(KGRAB::AccessLiveFlag(-1), 1);
  EXPECT_EQ(KGRAB::BoolAndNot(-1, 0), -1);
  // Only -1 counts as true for the first argument; a plain bitwise operation would give 1 here.
  EXPECT_EQ(KGRAB::BoolAndNot(1, 0), 0);
  EXPECT_EQ(KGRAB::BoolAndNot(-1, -1), 0);
  EXPECT_EQ(KGRAB::MaxLong(-4, 3), 3);

  fakes.camera.framesPerSequence = 100;
  int32_t to = 10;
  EXPECT_EQ(KGRAB::FrameCountBetween(10, to), 1);
  to = 0;
  // A `to` of 0 stands for the end of the sequence: it is replaced by 100 in the caller's
  // variable, and 100 - 10 gives 90. With lastFrameFlag set, one frame less is counted, hence 89
  // below.
  EXPECT_EQ(KGRAB::FrameCountBetween(10, to), 90);
  EXPECT_EQ(to, 100);
  fakes.camera.lastFrameFlag = true;
  EXPECT_EQ(KGRAB::FrameCountBetween(10, to), 89);
  EXPECT_EQ(KGRAB::FramesAfter(100), -1);
}

TEST_F(DisplayHelpersTest, LabelsAndAdjustForm) {
  App().gaLangText[0][376] = "AutoSave";
  App().gaLangText[0][436] = "AutoSave SD";
  KGRAB::ShowAutoSaveState();
  EXPECT_EQ(fakes.main.autoSaveLabel, "(hidden)");
  fakes.camera.autoSaveToSd = true;
  KGRAB::ShowAutoSaveState();
  EXPECT_EQ(fakes.main.autoSaveLabel, "AutoSave SD");
  // With both settings on, the text for autoSaveMode wins over the SD one.
  fakes.files.autoSaveMode = 1;
  KGRAB::ShowAutoSaveState();
  EXPECT_EQ(fakes.main.autoSaveLabel, "AutoSave");
  App().gSyncInEnabled = 1;
  KGRAB::UpdateIndicatorLabel();
  EXPECT_TRUE(fakes.main.syncInVisible);

  App().gaCamPar(0, CP_TotalGain) = 0.5;
  KGRAB::ShowCamParInAdjustForm(CP_TotalGain);
  EXPECT_TRUE(fakes.log.calls.empty());  // not loaded
  fakes.service.loaded = true;
  KGRAB::ShowCamParInAdjustForm(CP_TotalGain);
  KGRAB::ShowCamParInAdjustForm(CP_Text);
  KGRAB::ShowCamParInAdjustForm(-1);
  // The log covers the three calls made after loading: one field each for the two known
  // parameters, and the refresh of all fields for -1.
  EXPECT_EQ(fakes.log.calls, (std::vector<std::string>{"txtParam(22)=0.5", "txtParam(62)=755x", "ShowAllParams"}));
}

TEST_F(DisplayHelpersTest, ComboValueLookup) {
  QComboBox combo;
  combo.setEditable(true);
  combo.addItems({"25", "50", "100"});
  struct Case {
    const char* typed;
    const char* result;
    int16_t index;
  } cases[] = {{"70", "50", 1}, {"10", "25", 0}, {"100", "100", 2}, {" 50 ", "50", 1}, {"1e3", "100", 2}};
  for (const Case& c : cases) {
    combo.setEditText(c.typed);
    int16_t index = 0;
    EXPECT_EQ(KGRAB::ComboValueLookup(combo, index), c.result) << c.typed;
    EXPECT_EQ(index, c.index) << c.typed;
  }
  // An index passed in as -1 means the caller does not want it, and it stays -1 although an entry
  // is found.
  int16_t unasked = -1;
  combo.setEditText("70");
  KGRAB::ComboValueLookup(combo, unasked);
  EXPECT_EQ(unasked, -1);
}

TEST_F(DisplayHelpersTest, WhiteBalanceRegionIsNinetyPercentCentredAndOnce) {
  App().gaLangText[0][410] = "white";
  fakes.picture.width = 1000;
  fakes.picture.height = 500;
  KGRAB::WhiteBalanceRegion(0);
  // A margin of 5 percent on each side gives 50 and 25, leaving 900 by 450. Painting is off while
  // the region is built, and the caption is set after it is on again.
  EXPECT_EQ(fakes.log.calls, (std::vector<std::string>{"Paint(1)", "AddRoi(50,25,900,450)", "SetRoiColor(1,255)",
                                                       "SetRoiActiveBorder(1,1)", "Refresh", "Paint(0)",
                                                       "SetRoiCaption(1,white)", "Refresh"}));
  fakes.log.calls.clear();
  KGRAB::WhiteBalanceRegion(0);
  // The region exists already, so a second call renews only its caption instead of adding another
  // one.
  EXPECT_EQ(fakes.log.calls, (std::vector<std::string>{"SetRoiCaption(1,white)", "Refresh"}));
  fakes.log.calls.clear();
  KGRAB::WhiteBalanceRegion(2);
  EXPECT_EQ(fakes.log.calls, (std::vector<std::string>{"Paint(1)", "DeleteRoi(1)", "Refresh", "Paint(0)"}));
  EXPECT_EQ(App().glngWhiteBalanceRoiId, 0);
  KGRAB::WhiteBalanceRegion(0);
  EXPECT_EQ(App().glngWhiteBalanceRoiId, 2);

  fakes.log.calls.clear();
  fakes.picture.width = 1001;  // 50.05 and 900.9 round to 50 and 901
  fakes.picture.height = 5;    // 0.25 and 4.5 to 0 and 4
  KGRAB::WhiteBalanceRegion(2);
  KGRAB::WhiteBalanceRegion(0);
  // Removing the old region logs four calls and Paint(1) is the fifth, so the new AddRoi has index
  // 5.
  EXPECT_EQ(fakes.log.calls[5], "AddRoi(50,0,901,4)");
  KGRAB::SetDisplayRoiColor(7);
  App().glngGlintraRoiId = 9;
  KGRAB::SetDisplayRoiColor(7);
  EXPECT_EQ(fakes.log.calls.back(), "SetRoiColor(9,7)");
}

TEST_F(DisplayHelpersTest, FrameListBoxGrowsWhileBelow800Twips) {
  QListWidget list;
  list.resize(100, 20);  // 300 twips
  list.addItem("old");
  KGRAB::FillFrameListBox(list);
  EXPECT_EQ(list.count(), 1);  // an empty play list keeps the box
  PlayList& pl = App().gudtPlayList;
  pl.count = 5;
  // Play list entries count from 1. Odd entries get a `to` of 0 and are shown as a single number,
  // even ones become ranges such as 20-25.
  for (int i = 1; i <= 5; ++i) pl.fromFrame[i] = i * 10, pl.toFrame[i] = i % 2 ? 0 : i * 10 + 5;
  KGRAB::FillFrameListBox(list);
  ASSERT_EQ(list.count(), 5);
  EXPECT_EQ(list.item(0)->text(), "10");
  EXPECT_EQ(list.item(1)->text(), "20-25");
  // Starting at 300 twips, the height goes 495, 690, 885 and stops there, as 885 is no longer
  // below 800. The widget counts pixels, 15 twips each.
  EXPECT_EQ(list.height() * 15, 300 + 3 * 195);  // 13 pixels a step until it reaches 800 twips
}

TEST_F(DisplayHelpersTest, RawPlaybackLabels) {
  App().gbolInfoLineVisible = true;
  fakes.camera.triggerTime = 1000;
  KGRAB::ShowFrameTimeLabels2(12, vb::DateSerial(2024, 12, 15), 3500, 1, 2);
  // The time is taken from the trigger: 3500 - 1000 = 2500, shown as 2.5 ms.
  EXPECT_EQ(fakes.main.timeStamp, "2.5 [ms]");
  EXPECT_NE(App().gstrInfoLine1.find("0012   0002.5[ms]  S02"), std::string::npos);
  EXPECT_EQ(fakes.main.digStatus, "");
}

}  // namespace
