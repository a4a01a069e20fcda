/*
 * Opens the window for the last recording's parameters and checks by control name what it shows
 * and what its Apply button changes. SetUp puts a recording into the camera record; a test alters
 * those values before Open, since the labels are filled on opening. Pressing Apply carries them
 * into the parameter table, which Par reads back, while an observer collects the memory requests
 * made on the way. Missing values, rates out of range and a failing step are covered as well.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "frames/FrameRanges.h"
#include "params/CamParRecords.h"
#include "params/CamParTable.h"
#include "requests/RequestObserver.h"
#include "takegeo/frmSetTakeGeo.h"
#include "testing/SaverFixture.h"
#include "testing/UiTest.h"
#include "vb/VbError.h"

namespace {

using qv::ui::testing::FindAs;
using qv::ui::testing::Press;
using qv::ui::testing::Screenshot;
using qv::ui::testing::Text;

class TakeGeometryTest : public SaverFixture {
 protected:
  void SetUp() override {
    SaverFixture::SetUp();
    const std::pair<int, const char*> texts[] = {{451, "Parameters of the last recording sequence"},
                                                 {452, "width / pixel"},
                                                 {453, "height / pixel"},
                                                 {124, "frames / sec"},
                                                 {454, "Compression mode"},
                                                 {228, "Gain"},
                                                 {455, "Apply"},
                                                 {0, "Close"}};
    for (auto [n, text] : texts) App().gaLangText[0][n] = text;
    CamVersRecord& v = Cam().CamVers;
    v.CameraType = 6;
    v.lngTakeWidth = 640;
    v.lngTakeHeight = 512;
    // With this mode set, the labels show enlarged sizes, and the camera type decides which
    // directions are doubled.
    v.intTakeDoubleSize = 1;
    // Appears in the gain label as 2.5; 0 means that no gain is known.
    v.intTakeInfo16 = 5;
    v.lngTakeFrameRate = 1000;
    // -1 stands for a recording without a position. 0 is a real position, the sensor's edge.
    v.lngTakeLeft = -1;
    v.lngTakeTop = -1;
    CamControl::SetRequestObserverForTest([this](const CamControl::ObservedRequest& r) {
      if (r.memory) memoryRequests.push_back(r.request);
    });
  }
  void TearDown() override {
    // The observer holds a pointer to this fixture, so it is removed before the fixture goes away.
    CamControl::SetRequestObserverForTest({});
    // Some tests end with the window open; it is unloaded while the base fixture is still up.
    if (Form().IsLoaded()) Form().Unload();
    SaverFixture::TearDown();
  }
  frmSetTakeGeo& Form() { return files.TakeGeometryForm(); }
  QWidget* Window() { return Form().Widget(); }
  void Open() {
    Form().Load();
    Form().Show(nullptr);
  }
  // The order of the names is the order of every expected list: width, height, rate, compression,
  // gain.
  std::vector<std::string> Values() {
    std::vector<std::string> values;
    for (const char* name : {"lblTakeWidthValue", "lblTakeHeightValue", "lblTakeFpsValue", "lblTakeCompressionValue",
                             "lblTakeGainValue"}) {
      values.push_back(Text(Window(), name).toStdString());
    }
    return values;
  }
  double& Par(int row) { return App().gaCamPar(KGRAB::GetCamParSetBase(), row); }

  std::vector<int32_t> memoryRequests;
};

// Type 6 doubles both directions: 640 x 512 shows as 1280 x 1024 with " (X4)". Type 7 doubles only
// the width: 1280 x 512 with " (X2)".
TEST_F(TakeGeometryTest, TheLastRecordingShowsScaledByItsModeAndApplyWritesItUnscaled) {
  struct Case {
    int32_t type;
    std::vector<std::string> values;
    std::array<int32_t, 4> steps;
    const char* shot;
  } cases[] = {
      {6, {"1280", "1024", "1000", " (X4)", "2.5"}, {2, 2, 2, 2}, "frmSetTakeGeo_type6"},
      {7, {"1280", "512", "1000", " (X2)", "2.5"}, {2, 1, 2, 1}, "frmSetTakeGeo_type7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Cam().CamVers.CameraType = c.type;
    Open();
    EXPECT_TRUE(FilesMod().gSetTakeGeoFormOpen);
    EXPECT_EQ(Window()->windowTitle(), "Parameters of the last recording sequence");
    EXPECT_EQ(Values(), c.values);
    EXPECT_EQ(Text(Window(), "cmdApply"), "Apply");
    EXPECT_EQ(Text(Window(), "lblTakeGainText"), "Gain");
    EXPECT_FALSE(Screenshot(Window(), c.shot).isEmpty());
    // Drops the requests made while opening, so those checked below come from Apply.
    memoryRequests.clear();
    ASSERT_TRUE(Press(Window(), "cmdApply"));
    // The table gets the recorded size, not the enlarged one on the labels; the enlargement goes
    // into gaFrameSourceSteps instead.
    EXPECT_EQ(Par(CP_LineLen), 640);
    EXPECT_EQ(Par(CP_NumLin), 512);
    EXPECT_EQ(Cam().CamVers.gaFrameSourceSteps[0], c.steps);
    EXPECT_NE(Par(CP_TotalGain), 0) << "the gain's register value";
    EXPECT_TRUE(FindAs<QPushButton>(Window(), "cmdApply")->isEnabled());
    ASSERT_FALSE(memoryRequests.empty());
    // 222 reads the record state from the camera.
    EXPECT_NE(std::find(memoryRequests.begin(), memoryRequests.end(), 222), memoryRequests.end());
    Press(Window(), "cmdClose");
    EXPECT_FALSE(Form().IsLoaded());
    EXPECT_FALSE(FilesMod().gSetTakeGeoFormOpen);
  }
}

TEST_F(TakeGeometryTest, MissingValuesLeaveTheirSettingsAndRatesAreKeptInTheGeometrysRange) {
  CamVersRecord& v = Cam().CamVers;
  int32_t minRate = 0, maxRate = 0;
  // The limits are calculated for the unscaled 640 x 512, the size Apply writes, so the test needs
  // no fixed rates.
  KGRAB::CalcRoiTiming(640, 512, minRate, maxRate, -1, static_cast<int32_t>(Par(CP_Videodatenbreite)));
  ASSERT_LT(minRate, maxRate);
  // No gain, no frame rate: the labels stay empty, the gain stays, the
  // current rate is only limited.
  v.intTakeInfo16 = 0;
  v.lngTakeFrameRate = 0;
  Par(CP_TotalGain) = 77;
  // Without a recorded rate the current one is kept but limited: maxRate + 1000 comes back as
  // maxRate.
  Par(CP_FrameRate) = maxRate + 1000;
  Par(CP_FrameLeft) = 12;
  Par(CP_FrameTop) = 14;
  // Must survive the first Apply, which has no position to set, and is cleared by the second,
  // which has one.
  Par(CP_Center_region_of_interest) = -1;
  Open();
  EXPECT_EQ(Values(), (std::vector<std::string>{"1280", "1024", "", " (X4)", ""}));
  Press(Window(), "cmdApply");
  EXPECT_EQ(Par(CP_TotalGain), 77);
  EXPECT_EQ(Par(CP_FrameRate), maxRate);
  EXPECT_EQ(Par(CP_FrameLeft), 12) << "no position in the recording";
  EXPECT_EQ(Par(CP_FrameTop), 14);
  EXPECT_EQ(Par(CP_Center_region_of_interest), -1);
  Form().Unload();

  // A rate above the geometry's highest is applied as the highest; a
  // position switches centring off.
  v.lngTakeFrameRate = maxRate * 2;
  v.lngTakeLeft = 0;
  v.lngTakeTop = 0;
  Open();
  Press(Window(), "cmdApply");
  EXPECT_EQ(Par(CP_FrameRate), maxRate);
  EXPECT_EQ(Par(CP_FrameLeft), 0);
  EXPECT_EQ(Par(CP_Center_region_of_interest), 0);
  Form().Unload();

  // No geometry: "?" five times and Apply disabled.
  v.lngTakeWidth = 0;
  // A width of 0 alone counts as no geometry, although the height is still 512.
  Open();
  EXPECT_EQ(Values(), std::vector<std::string>(5, "?"));
  EXPECT_FALSE(FindAs<QPushButton>(Window(), "cmdApply")->isEnabled());
  EXPECT_FALSE(Screenshot(Window(), "frmSetTakeGeo_none").isEmpty());
}

TEST_F(TakeGeometryTest, AFailingStepIsLoggedAndApplyGoesOnToTheEnd) {
  // Throws only for the command that shows a frame, which Apply issues when not live; gActionState
  // 0 below makes sure of that path.
  memory.onReadAndShowFrame = [](int32_t, int16_t command) {
    if (command == FC_SHOW_FRAME) throw vb::VbError(5, "Invalid procedure call or argument");
  };
  App().gActionState = 0;
  Open();
  ASSERT_TRUE(Press(Window(), "cmdApply"));
  EXPECT_TRUE(Logged("frmSetTakeGeo.cmdApply_Click: runtime-error 5, Invalid procedure call or argument"));
  // Apply being enabled shows that the handler carried on after the logged error.
  EXPECT_TRUE(FindAs<QPushButton>(Window(), "cmdApply")->isEnabled());
}

}  // namespace
