// The white-balance file BayerWhite.DAT, its exchange with the camera's
// name and white-balance block, and the colour settings given to the
// picture control.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "requests/CameraRequest.h"
#include "settings/FeatureDefaults.h"
#include "settings/WhiteBalanceFile.h"
#include "testing/CamFixture.h"
#include "testing/FakeSerialBridge.h"
#include "testing/VirtualWaitService.h"

using namespace CamControl;

namespace {

// The camera's block: "camera one", Bayer start 1, red 1.0, green 1.0,
// blue 1.2345.
const std::string kBlock = "camera one" + std::string(30, ' ') + std::string("\x00\x01\x27\x10\x27\x10\x30\x39", 8);

// Every test starts with an identified type 2 camera at version 1.88, just below the 1.89 from
// which the white-balance block is exchanged. A test that expects serial traffic must raise
// dblVersion2 first.
class WhiteBalance : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    auto& cam = Cam();
    cam.gCommandPort = 3;
    cam.gSerialRef = bridge.reference;
    cam.CamVers.bolIdentified = -1;
    cam.CamVers.CameraType = 2;
    cam.CamVers.dblVersion2 = 1.88;
    // The two callbacks keep one time for both fakes: the wait service reads the bridge's nowMs,
    // and its own moves are written back there. With only one of them the two clocks would drift
    // apart.
    waits.FollowClock([this] { return bridge.nowMs; });
    waits.OnClockMoved([this](int64_t now) { bridge.nowMs = now; });
    // The lookup happens at each write, so a test may fill replies after SetUp. The text must
    // match a key exactly; a command without an entry gets no answer.
    bridge.onWrite = [this](const std::string& text) {
      auto it = replies.find(text);
      if (it != replies.end()) bridge.Answer(it->second);
    };
  }
  std::filesystem::path File() const { return dataFolder / BAYER_WHITE_FILE; }
  struct Values {
    // None of these start values is one that a load without a file gives (0 and 1.0), so an output
    // that LoadBayerWhite left unset shows up in the comparisons.
    int16_t start = -1;
    double red = 0, green = 0, blue = 0;
  };
  Values Load() {
    Values v;
    EXPECT_EQ(LoadBayerWhite(v.start, v.red, v.green, v.blue), 0);
    return v;
  }

  // Declared before waits and therefore destroyed after it, because the callbacks held by waits
  // use this object.
  FakeSerialBridge bridge;
  VirtualWaitService waits;
  std::map<std::string, std::string> replies;
};

TEST_F(WhiteBalance, TheFileHasFourQuotedLabelsAndPeriodNumbers) {
  int16_t start = 3;
  // These factors are exact binary fractions, so the comparisons after the load can ask for
  // equality.
  double red = 1.25, green = 0.5, blue = 4.75;
  SaveBayerWhite(start, red, green, blue, 0, 0);
  EXPECT_EQ(ReadFile(File()),
            "\"Bayer_start: \",3\r\n\"Bayer_red_factor: \",1.25\r\n\"Bayer_green_factor: \",0.5\r\n"
            "\"Bayer_blue_factor: \",4.75\r\n");
  const Values v = Load();
  EXPECT_EQ(v.start, 3);
  EXPECT_EQ(v.red, 1.25);
  EXPECT_EQ(v.green, 0.5);
  EXPECT_EQ(v.blue, 4.75);
  const auto& record = Cam().CamVers.gaFrameSourceParams[0];
  EXPECT_EQ(record.bayerStart, 3);
  EXPECT_EQ(record.blueFactor, 4.75);
  EXPECT_TRUE(bridge.writes.empty()) << "a type 2 camera before 1.89 has no block";
}

TEST_F(WhiteBalance, SavedValuesReadBackAsTheyWere) {
  int16_t start = 2;
  // 1/3 and 2.718281828459045 may lose their last digits in the text form, hence the tolerance of
  // 1e-14 below; the short decimal 0.1 has to come back exactly.
  double red = 1.0 / 3, green = 2.718281828459045, blue = 0.1;
  SaveBayerWhite(start, red, green, blue, 0, 0);
  const Values v = Load();
  EXPECT_EQ(v.start, 2);
  EXPECT_NEAR(v.red, 1.0 / 3, 1e-14);
  EXPECT_NEAR(v.green, 2.718281828459045, 1e-14);
  EXPECT_EQ(v.blue, 0.1);
}

TEST_F(WhiteBalance, MissingOrDamagedLinesKeepTheStartValuesAndFactorsAreLimited) {
  // The file ends after the red line: 0.05 is raised to the lower limit 0.1, while green and blue
  // keep 1.0.
  WriteFile(File(), "\"Bayer_start: \",2\r\n\"Bayer_red_factor: \",0.05\r\n");
  Values v = Load();
  EXPECT_EQ(v.start, 2);
  EXPECT_EQ(v.red, 0.1);
  EXPECT_EQ(v.green, 1.0);
  EXPECT_EQ(v.blue, 1.0);
  // Values go by the position of the line, not by its label: 7.5 on the second line becomes red
  // and is cut to 5.0. The fourth line lacks the quoted label, so its 2 is not taken and blue
  // stays 1.0.
  WriteFile(File(), "\"a\",1\r\n\"b\",7.5\r\n\"c\",5.0\r\nno label,2\r\n");
  v = Load();
  EXPECT_EQ(v.red, 5.0);
  EXPECT_EQ(v.green, 5.0);
  EXPECT_EQ(v.blue, 1.0);
  std::filesystem::remove(File());
  v = Load();
  EXPECT_EQ(v.start, 0);
  EXPECT_EQ(v.red, 1.0);
  // The limits are inclusive and applied in place: 5.0 stays, 0.0999 and 5.0001 move to the
  // nearest limit.
  double r = 0.0999, g = 5.0, b = 5.0001;
  LimitWhiteFactors(r, g, b);
  EXPECT_EQ(r, 0.1);
  EXPECT_EQ(g, 5.0);
  EXPECT_EQ(b, 5.0);
}

TEST_F(WhiteBalance, OnlyTheCameraSourceIsSaved) {
  int16_t start = 1;
  double red = 2, green = 2, blue = 2;
  // At 1.89 the block can be written, so the empty write list for the raw file is due to the
  // source and not to the version.
  Cam().CamVers.dblVersion2 = 1.89;
  SaveBayerWhite(start, red, green, blue, FRAME_SOURCE_RAW_FILE, -1);
  EXPECT_FALSE(std::filesystem::exists(File()));
  EXPECT_TRUE(bridge.writes.empty());
  SaveBayerWhite(start, red, green, blue, FRAME_SOURCE_CAMERA, -1);
  EXPECT_TRUE(std::filesystem::exists(File()));
  // Fatal on failure, since the next line indexes the first write.
  ASSERT_EQ(bridge.writes.size(), 1u);
  EXPECT_EQ(bridge.writes[0].substr(0, 2), ":n");
}

TEST_F(WhiteBalance, ACameraWithTheBlockGivesItsValuesToTheFile) {
  Cam().CamVers.dblVersion2 = 1.89;
  // The file disagrees with the camera on purpose: the red factor 2 must give way to the camera's
  // 1.0, and the two-line file is rewritten with all four lines.
  WriteFile(File(), "\"Bayer_start: \",0\r\n\"Bayer_red_factor: \",2\r\n");
  replies[":N"] = kBlock;
  const Values v = Load();
  EXPECT_EQ(bridge.writes, std::vector<std::string>{":N"});
  EXPECT_EQ(v.start, 1);
  EXPECT_EQ(v.red, 1.0);
  EXPECT_EQ(v.blue, 1.2345);
  EXPECT_EQ(ReadFile(File()),
            "\"Bayer_start: \",1\r\n\"Bayer_red_factor: \",1\r\n\"Bayer_green_factor: \",1\r\n"
            "\"Bayer_blue_factor: \",1.2345\r\n");
  // While a recording runs the file alone counts.
  App().gActionState = ACTION_RECORD;
  // Removes the earlier :N, so that an empty list proves the second load sent nothing.
  bridge.writes.clear();
  Load();
  EXPECT_TRUE(bridge.writes.empty());
}

class FeatureDefaults : public WhiteBalance {
 protected:
  void SetUp() override {
    WhiteBalance::SetUp();
    Cam().CamVers.gaFrameSourceParams[0].colorMode = 1;
    App().gActionState = ACTION_LIVE;  // the file alone, no camera request
    WriteFile(File(), "\"s\",0\r\n\"r\",1.5\r\n\"g\",1.25\r\n\"b\",0.75\r\n");
  }
  // Sets the window's top row, applies the defaults and returns the Bayer start then held for
  // source 0, the camera.
  int16_t Apply(double frameTop) {
    App().gaCamPar(0, CP_FrameTop) = frameTop;
    int16_t set = 0;
    ApplyFeatureDefaults(set);
    return Cam().CamVers.gaFrameSourceParams[0].bayerStart;
  }
};

TEST_F(FeatureDefaults, TheBayerStartFollowsTheWindowsTopRow) {
  // The file's start is 0, so the expected value shows the shift alone: for type 3, row 11 gives 3
  // and row 10 gives 0.
  struct Case {
    int32_t type;
    double top;
    int16_t start;
  } cases[] = {{3, 11, 3}, {3, 10, 0}, {6, 11, 1}, {7, 10, 2}};
  for (const auto& c : cases) {
    Cam().CamVers.CameraType = c.type;
    EXPECT_EQ(Apply(c.top), c.start) << c.type << " " << c.top;
  }
  // Type 4 from firmware 2.44 on has no shifted pattern.
  Cam().CamVers.CameraType = 4;
  // 2.44 is the boundary itself; row 11, which shifts type 3, leaves the start at 0 here.
  Cam().CamVers.dblVersion3 = 2.44;
  EXPECT_EQ(Apply(11), 0);
}

TEST_F(FeatureDefaults, TheShownFrameGetsTheSourcesColourSettings) {
  Cam().CamVers.CameraType = 3;
  Apply(11);
  EXPECT_EQ(neighbours->picture.BayerFilterStart(), 0) << "no frame on display";
  // The frame on display is the only change between the two Apply calls, so it decides whether the
  // settings reach the picture control.
  neighbours->frames.shownFrame = 0x1000;
  Apply(11);
  EXPECT_EQ(neighbours->picture.BayerFilterStart(), 3);
  double r = 0, g = 0, b = 0;
  neighbours->picture.GetBayerFactors(r, g, b);
  EXPECT_EQ(r, 1.5);
  EXPECT_EQ(g, 1.25);
  EXPECT_EQ(b, 0.75);
  // Another colour source keeps its own settings and gives them.
  auto& vers = Cam().CamVers;
  vers.gFrameSource = FRAME_SOURCE_RAW_FILE;
  // Type 3 and top row 11 still apply, yet this source's start 2 arrives unshifted, and its blue
  // 4.0 replaces the file's 0.75.
  vers.gaFrameSourceParams[FRAME_SOURCE_RAW_FILE] = {1, 0, 2, 2.0, 3.0, 4.0};
  int16_t set = 0;
  ApplyFeatureDefaults(set);
  EXPECT_EQ(neighbours->picture.BayerFilterStart(), 2);
  neighbours->picture.GetBayerFactors(r, g, b);
  EXPECT_EQ(b, 4.0);
  // A monochrome source changes nothing.
  vers.gaFrameSourceParams[FRAME_SOURCE_RAW_FILE] = {0, 0, 1, 1.0, 1.0, 1.0};
  // The record now says start 1, but with colour mode 0 the control keeps the 2 from the call
  // before.
  ApplyFeatureDefaults(set);
  EXPECT_EQ(neighbours->picture.BayerFilterStart(), 2);
}

}  // namespace
