// The working-set read (request 300) and the settings write (301) against
// the emulated camera: settings preset in the camera read into a parameter
// set, a set written and read back, and the connect-time set-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EmuCameraModel.h"
#include "requests/RemoteCamera.h"
#include "testing/EmulatedCameraFixture.h"

using namespace CamControl;

namespace {

class WorkingSet : public EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    UseVirtualTime();
    auto& app = App();
    app.gaLangText[0][13] = "Camera";
    app.gaLangText[0][128] = "The camera does not answer.";
    app.gaCamParSetIndex[0] = {2, 1, 0, 0};
    app.gaCamParSetIndex[1] = {2, 3, 2, 0};
  }
  void Identified(const nvi::EmuCameraRow& row) {
    Connect(row);
    ASSERT_EQ(RemoteCamera(0, PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
    ASSERT_EQ(Cam().CamVers.bolIdentified, -1);
  }
  int32_t Run(int32_t request, int32_t argument = 0) { return RemoteCamera(0, PORT_CAMERA_LINK, request, 0, argument); }
  double& Par(CamParIndex row) { return App().gaCamPar(0, row); }
  void ExpectSet(std::initializer_list<std::pair<CamParIndex, double>> values) {
    for (const auto& [row, value] : values) EXPECT_DOUBLE_EQ(Par(row), value) << gaCamParNamen[row];
  }
  bool Called(const std::string& call) const {
    const auto& calls = neighbours->log.calls;
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  void Explore() {
    for (int row = 0; row < 60; ++row) std::printf("par %d = %g\n", row, App().gaCamPar(0, row));
    for (const auto& t : LogTexts()) std::printf("LOG %s\n", t.c_str());
    for (const auto& e : camera->Trace()) std::printf("TR %s -> %s\n", e.text.c_str(), e.reply.c_str());
  }
};

nvi::EmuCameraRow Model(const std::string& name, const std::string& version = "") {
  const nvi::EmuCameraRow& row = *nvi::EmuCameraModel::Find(name);
  return version.empty() ? row : nvi::EmuCameraModel::WithVersions(row, version, row.extended);
}

// A set worth writing: a 640 x 512 window at (320, 256), exposure 100,
// black level 80 (types 6 and 7: 120), trigger on the other edge.
struct Written {
  double lineLen = 640, numLin = 512, left = 320, top = 256, photo = 100, black = 80, rate = 500;
};

// A type 2 camera that runs a 640 x 512 window at (320, 256), exposure 100
// lines, black level 12 (amplifier 5), trigger on the other edge (register
// 7 bit 8): the set takes what the camera runs with, from 76 bytes.
TEST_F(WorkingSet, Type2SettingsInTheCameraComeIntoTheSet) {
  nvi::EmuCameraRow row = Model("2");
  auto& s = row.powerUp;
  s.reg[1] = 256, s.reg[3] = 511, s.reg[2] = 100, s.reg[4] = 32, s.reg[5] = 32 + 63, s.reg[7] = 0x102;
  s.amp[5] = 12;
  Identified(row);
  const nvi::EmuCameraMark mark = camera->Mark();
  EXPECT_EQ(Run(REQ_READ_WORKING_SET), 0);
  const auto steps = camera->Since(mark);
  const auto w = std::find_if(steps.begin(), steps.end(), [](const auto& step) { return step.text == ":w"; });
  ASSERT_NE(w, steps.end());
  EXPECT_EQ(w->reply.size(), 76u);
  EXPECT_EQ(std::count_if(steps.begin(), steps.end(), [](const auto& step) { return step.text == ":Dcs00"; }), 0);
  ExpectSet({{CP_LineLen, 640}, {CP_NumLin, 512}, {CP_FrameLeft, 320}, {CP_FrameTop, 256}, {CP_Photo, 100},
             {CP_BlackLevel, 12}, {CP_TriggerEdge, 1}});
  EXPECT_EQ(Cam().glngLineLen, 640);
  EXPECT_EQ(Cam().glngNumLin, 512);
  EXPECT_TRUE(Called("ReadAndShowFrame(0," + std::to_string(FC_FORGET_FRAME) + ")"));
}

// Type 4: ":Dcs00" first, then ":w" of 82 bytes below firmware 1.17 and of
// 128 from it; the frame divider and exposure of its memory registers.
TEST_F(WorkingSet, Type4ReadsTheModeThenTheWorkingSetOfItsVersionsLength) {
  struct Case {
    const char* version;
    size_t length;
  } cases[] = {{"V400040800-B1.40-V1.16-F2.40--1.00", 82}, {"V400040800-B1.40-V1.17-F2.40--1.00", 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Disconnect();
    ResetCamState();
    Cam().CamVers.bolMultiSequenceAllowed = Cam().CamVers.bolGlintraAllowed = -1;
    nvi::EmuCameraRow row = Model("4", c.version);
    auto& s = row.powerUp;
    s.reg[1] = 256, s.reg[3] = 511, s.reg[4] = 20, s.reg[5] = 59;  // columns of 16 from 320
    s.r34 = 0x40000000u | 300;
    s.r38 = 0x80000000u | 49999;  // 25 MHz / 50000 = 500 frames per second
    Identified(row);
    const nvi::EmuCameraMark mark = camera->Mark();
    EXPECT_EQ(Run(REQ_READ_WORKING_SET), 0);
    const auto steps = camera->Since(mark);
    const auto dcs = std::find_if(steps.begin(), steps.end(), [](const auto& step) { return step.text == ":Dcs00"; });
    const auto w = std::find_if(steps.begin(), steps.end(), [](const auto& step) { return step.text == ":w"; });
    ASSERT_NE(dcs, steps.end());
    ASSERT_NE(w, steps.end());
    EXPECT_LT(dcs, w);
    EXPECT_EQ(w->reply.size(), c.length);
    ExpectSet({{CP_LineLen, 640}, {CP_NumLin, 512}, {CP_FrameLeft, 320}, {CP_FrameTop, 256}, {CP_Photo, 300},
               {CP_FrameRate, 500}, {CP_enable_exchange_columns, 1}});
    EXPECT_TRUE(Logged("(236) calling WriteSerial")) << "the exchange parameters";
  }
}

TEST_F(WorkingSet, Types6And7AnswerTheirQueriesIntoTheSet) {
  for (const char* model : {"7500", "5424"}) {
    SCOPED_TRACE(model);
    Disconnect();
    ResetCamState();
    Cam().CamVers.bolMultiSequenceAllowed = Cam().CamVers.bolGlintraAllowed = -1;
    nvi::EmuCameraRow row = Model(model);
    auto& s = row.powerUp;
    s.left = 320, s.top = 256, s.width = 640, s.height = 512;
    s.frameRate = 2000, s.exposure = 300, s.gain = 2048, s.black = 120, s.slopeCount = 2, s.slopeValue = 70;
    Identified(row);
    EXPECT_EQ(Run(REQ_READ_WORKING_SET), 0);
    ExpectSet({{CP_LineLen, 640}, {CP_NumLin, 512}, {CP_FrameLeft, 320}, {CP_FrameTop, 256}, {CP_FrameRate, 2000},
               {CP_Photo, 300}, {CP_TotalGain, 2048}, {CP_BlackLevel, 120}, {CP_slope_count, 2},
               {CP_slope_value, 70}});
    EXPECT_EQ(Cam().gaVymarRegisters[11] & 0x40000000, 0x40000000) << "register 11 bit 30 forced";
    EXPECT_EQ(camera->Settings().m[11] & 0x40000000u, 0x40000000u);
  }
}

}  // namespace
