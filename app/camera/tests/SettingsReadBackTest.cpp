// The settings read-back of types 6 and 7 against a scripted camera: the
// replies it accepts, the ones it reports and in which order, and what it
// makes of the frame rate, the geometry mode and the sensor parameters.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "defaults/CameraDefaults.h"
#include "settings/SettingsReadBack.h"
#include "state/ImageGeometry.h"
#include "testing/CamFixture.h"
#include "testing/FakeSerialBridge.h"
#include "testing/VirtualWaitService.h"

using namespace CamControl;

namespace {

class SettingsReadBack : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    Cam().gCommandPort = 3;
    Cam().gSerialRef = bridge.reference;
    waits.FollowClock([this] { return bridge.nowMs; });
    waits.OnClockMoved([this](int64_t now) { bridge.nowMs = now; });
    bridge.onWrite = [this](const std::string& text) {
      if (silentFrom != nullptr && text == silentFrom) silent = true;
      auto it = replies.find(text);
      if (!silent && it != replies.end()) bridge.Answer(it->second);
    };
    App().gaCamParSetIndex[0] = {6, 1, 0, 0};
    Type(6);
    replies = {{":d?", "140 100 280 200 "}, {":h?", "0               "}, {":?f?", "D00729"},
               {":q?", "0003E8          "}, {":Q?", "0800"},           {":t?", "0001F4          "},
               {":j?", "0000"},             {":on?", "2"},              {":od?", "46      "},
               {":B?", "78"},               {":a1?", "C8"},             {":a2?", "46"},
               {":a3?", "FF"}};
    for (int r = 0; r < 16; ++r) replies[std::string(":m") + "0123456789ABCDEF"[r] + "?"] = "40000000";
  }
  void Type(int32_t type) {
    auto& vers = Cam().CamVers;
    vers.CameraType = type;
    vers.lngTypeGroup = 1;
    vers.dblVersion2 = 4.70;
    SetDefaultCamPar(static_cast<int16_t>(type));
    AccessImageWidth(GEOMETRY_PIXELS, AccessImageWidth(GEOMETRY_MAXIMUM, 0));
    AccessImageHeight(GEOMETRY_PIXELS, AccessImageHeight(GEOMETRY_MAXIMUM, 0));
  }
  double& Par(CamParIndex row) { return App().gaCamPar(0, row); }
  void ReadBack() { EXPECT_EQ(ReadBackCameraSettings(0, 3), 0); }
  void ExpectReport(const std::string& text) { ExpectBox(QString::fromStdString(text), 1); }

  FakeSerialBridge bridge;
  VirtualWaitService waits;
  std::map<std::string, std::string> replies;
  const char* silentFrom = nullptr;  // the camera stops answering at this query
  bool silent = false;
};

TEST_F(SettingsReadBack, TheRepliesGoIntoTheSet) {
  ReadBack();
  EXPECT_EQ(Par(CP_FrameLeft), 320);
  EXPECT_EQ(Par(CP_FrameTop), 256);
  EXPECT_EQ(Par(CP_LineLen), 640);
  EXPECT_EQ(Par(CP_NumLin), 512);
  EXPECT_EQ(Par(CP_FrameRate), 1000);
  EXPECT_EQ(Par(CP_Photo), 500);
  EXPECT_EQ(Par(CP_UseLowLight), 0);
  EXPECT_EQ(Par(CP_TotalGain), 2048);
  EXPECT_EQ(Par(CP_slope_count), 2);
  EXPECT_EQ(Par(CP_slope_value), 70);
  EXPECT_EQ(Par(CP_BlackLevel), 120);
  EXPECT_EQ(Par(CP_ActSensorFreq), 40) << "type 6 asks no sensor parameters";
  EXPECT_TRUE(Logged("count/tx/rx:  16/:d?/140 100 280 200 /"));
  EXPECT_EQ(std::count(bridge.writes.begin(), bridge.writes.end(), ":?f?"), 0);
}

// ":d?" one character short is taken, two short is no answer.
TEST_F(SettingsReadBack, AGeometryReplyOneShortIsAccepted) {
  replies[":d?"] = "140 100 280 200";
  ReadBack();
  EXPECT_EQ(Par(CP_LineLen), 640);

  Par(CP_LineLen) = 0;
  replies[":d?"] = "140 100 280 20";
  ExpectReport("no response for request >:d?<");
  ReadBack();
  EXPECT_EQ(Par(CP_LineLen), 0);
  EXPECT_TRUE(Logged("no response for request >:d?<"));
}

TEST_F(SettingsReadBack, MalformedRepliesAreReportedAndStillUsed) {
  replies[":d?"] = "140-100 280 200 ";
  replies[":q?"] = "0003E8X         ";
  ExpectReport("wrong vymar frame geometry: >140-100 280 200 <");
  ExpectReport("wrong vymar fps: >0003E8X         <");
  ReadBack();
  EXPECT_EQ(Par(CP_LineLen), 640);
  EXPECT_EQ(Par(CP_FrameRate), 1000);
}

// A camera that falls silent at ":Q?": that query and every later one is
// reported, the first phase's queries first, then the registers.
TEST_F(SettingsReadBack, ACameraThatFallsSilentIsReportedInListOrder) {
  silentFrom = ":Q?";
  for (const char* query : {":Q?", ":t?", ":j?", ":on?", ":od?", ":B?", ":a1?", ":a2?", ":a3?"})
    ExpectReport(std::string("no response for request >") + query + "<");
  for (int r = 0; r < 16; ++r)
    ExpectReport(std::string("no response for request >:m") + "0123456789ABCDEF"[r] + "?<");
  ReadBack();
  EXPECT_EQ(Par(CP_FrameRate), 1000) << "answered before the silence";
}

TEST_F(SettingsReadBack, TheGeometryModeSetsTheSteps) {
  struct Case {
    const char* reply;
    int16_t compressionAllowed;
    std::array<int32_t, 4> steps;
  } cases[] = {
      {"1               ", -1, {2, 2, 2, 2}},
      {"2               ", -1, {2, 1, 2, 1}},
      {"2               ", 0, {1, 1, 1, 1}},  // "NoCompressionMode"
      {"0               ", -1, {1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    replies[":h?"] = c.reply;
    App().gbolCompressionAllowed = c.compressionAllowed;
    ReadBack();
    EXPECT_EQ(Cam().CamVers.gaFrameSourceSteps[0], c.steps);
  }
}

TEST_F(SettingsReadBack, TenFramesASecondIsTheLowLightMode) {
  replies[":q?"] = "00000A          ";
  Par(CP_FrameRate) = 100;
  ReadBack();
  EXPECT_EQ(Par(CP_PhotoLow), 500);
  EXPECT_EQ(Par(CP_UseLowLight), 1);
  EXPECT_EQ(Par(CP_FrameRate), 100) << "the set's own rate stays";
}

// "Center region of interest" is cleared unless the window read back is
// centred: across, to within the left-position unit (96 on this 1280 x
// 1024 sensor, so a left of 273 to 368 for 640 columns); down, at half the
// margin rounded and aligned to the height unit (2).
TEST_F(SettingsReadBack, AWindowOffCentreIsNoLongerCentred) {
  struct Case {
    const char* geometry;
    double centred;
  } cases[] = {
      {"140 100 280 200 ", 1},  // 320, 256: centred
      {"170 100 280 200 ", 1},  // left 368, right margin 272: left - unit
      {"171 100 280 200 ", 0},
      {"111 100 280 200 ", 1},  // left 273, right margin 367
      {"110 100 280 200 ", 0},  // left 272, right margin 368: left + unit
      {"140 102 280 200 ", 0},  // one height unit low
      {"140 101 280 1FE ", 0},  // margin 514: 257 is off the height unit
      {"140 102 280 1FD ", 1},  // margin 515: 257.5 rounds to 258
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.geometry);
    replies[":d?"] = c.geometry;
    Par(CP_Center_region_of_interest) = 1;
    ReadBack();
    EXPECT_EQ(Par(CP_Center_region_of_interest), c.centred);
  }
}

// Type 7 asks ":?f?"; without an answer the start values stay.
TEST_F(SettingsReadBack, Type7KeepsItsSensorStartValuesWithoutAnAnswer) {
  Type(7);
  replies.erase(":?f?");
  ExpectReport("no response for request >:?f?<");
  for (const char* gr : {":GR0A00", ":GR0A08", ":GR0A10", ":GR0A18", ":GR0A20", ":GR0A28", ":GR0A30", ":GR0A38"})
    ExpectReport(std::string("no response for request >") + gr + "<");
  ReadBack();
  EXPECT_EQ(Par(CP_ActSensorFreq), 208);
  EXPECT_EQ(Par(CP_ROT_3000), 7);
  EXPECT_EQ(Par(CP_FOT_3000), 41);

  replies[":?f?"] = "C8062A";
  const char* grReplies[][2] = {{":GR0A00", "01"},   {":GR0A08", "0010"}, {":GR0A10", "0040"}, {":GR0A18", "0008"},
                                {":GR0A20", "0020"}, {":GR0A28", "80"},   {":GR0A30", "05"},   {":GR0A38", "01"}};
  for (const auto& gr : grReplies) replies[gr[0]] = gr[1];
  ReadBack();
  EXPECT_EQ(Par(CP_ActSensorFreq), 200);
  EXPECT_EQ(Par(CP_FOT_3000), 6);
  EXPECT_EQ(Par(CP_ROT_3000), 42);
  EXPECT_EQ(Par(CP_Glintra_active), 1);
  EXPECT_EQ(Par(CP_Glintra_left), 320 + 16);
  EXPECT_EQ(Par(CP_Glintra_width), 64);
  EXPECT_EQ(Par(CP_Glintra_top), 256 + 8);
  EXPECT_EQ(Par(CP_Glintra_height), 32);
  EXPECT_EQ(Par(CP_Glintra_treshold), 128);
  EXPECT_EQ(Par(CP_Glintra_release_condition_number), 5);
  EXPECT_EQ(Par(CP_Glintra_triggerline_visible), 1);
}

// A query that cannot be sent in three tries ends the sending: every query
// is then reported, and the procedure goes on to the end.
TEST_F(SettingsReadBack, AQueryThatCannotBeSentEndsTheSending) {
  bridge.writeResults = {-1, -1, -1};
  for (const char* query : {":d?", ":h?", ":q?", ":Q?", ":t?", ":j?", ":on?", ":od?", ":B?", ":a1?", ":a2?", ":a3?"})
    ExpectReport(std::string("no response for request >") + query + "<");
  for (int r = 0; r < 16; ++r)
    ExpectReport(std::string("no response for request >:m") + "0123456789ABCDEF"[r] + "?<");
  ReadBack();
  ASSERT_GE(bridge.writes.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(bridge.writes.begin(), bridge.writes.begin() + 3),
            (std::vector<std::string>{":d?", ":d?", ":d?"}));
  EXPECT_EQ(std::count(bridge.writes.begin(), bridge.writes.end(), ":h?"), 0);
}

}  // namespace
