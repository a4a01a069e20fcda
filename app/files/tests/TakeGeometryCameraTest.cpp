// The take-geometry dialog's Apply against the emulated camera: the last
// recording's geometry and rate sent to the camera, the information texts
// written when the record state read after the settings shows a recording,
// and the memory prepared while live or the trigger frame shown again.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "frames/FrameRanges.h"
#include "memory/MemoryRequest.h"
#include "params/CamParTable.h"
#include "requests/CameraRequest.h"
#include "requests/RemoteCamera.h"
#include "requests/RequestObserver.h"
#include "takegeo/TakeGeometry.h"
#include "testing/EmulatedCameraFixture.h"

namespace {

using namespace CamControl;

class TakeGeometryCameraTest : public EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    ResetFilesState();
    UseVirtualTime();
    Cam().CamVers.bolMultiSequenceAllowed = Cam().CamVers.bolGlintraAllowed = -1;
    Connect("5424");
    ASSERT_EQ(RemoteCamera(Base(), PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
    ASSERT_EQ(Cam().CamVers.CameraType, 7);
    Par(CP_UserDefined) = 1;
    Par(CP_LineLen) = 1280, Par(CP_NumLin) = 1024, Par(CP_FrameLeft) = 0, Par(CP_FrameTop) = 0;
    Par(CP_FrameRate) = 500, Par(CP_PhotoEnabled) = 2, Par(CP_Photo) = 100;
    // Told before a request runs: the camera holds a recording when the
    // record state is read, if the case says so.
    CamControl::SetRequestObserverForTest([this](const CamControl::ObservedRequest& r) {
      if (!r.memory) return;
      memoryRequests.push_back(r.request);
      if (r.request == REQ_READ_RECORD_STATE && recordBeforeState) {
        recordBeforeState = false;
        camera->StartScriptedRecording({.lineLength = 640, .lines = 512, .trailer = 3, .triggerAtFrame = 5});
        clock->Advance(20 * nvi::kNsPerMs);
      }
    });
  }
  void TearDown() override {
    CamControl::SetRequestObserverForTest({});
    ResetFilesState();
    EmulatedCameraFixture::TearDown();
  }
  static int16_t Base() { return KGRAB::GetCamParSetBase(); }
  static double& Par(int row) { return App().gaCamPar(Base(), row); }

  // The last recording as its information field gave it: 640 x 512 at
  // (320, 256), 1000 frames per second, no size factor.
  static void TakeFields() {
    CamVersRecord& v = Cam().CamVers;
    v.lngTakeWidth = 640;
    v.lngTakeHeight = 512;
    v.intTakeDoubleSize = 0;
    v.intTakeInfo16 = 0;
    v.lngTakeFrameRate = 1000;
    v.lngTakeLeft = 320;
    v.lngTakeTop = 256;
    v.lngTriggerFrame = 4;
  }
  bool Called(const std::string& call) const {
    const auto& calls = neighbours->log.calls;
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }

  std::vector<int32_t> memoryRequests;
  bool recordBeforeState = false;
};

TEST_F(TakeGeometryCameraTest, ApplySendsTheRecordingsGeometryAndRewritesTheTextsOfARecording) {
  struct Case {
    bool recorded;
    bool texts;  // 223 after 222
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recorded ? "recorded" : "never recorded");
    recordBeforeState = c.recorded;
    TakeFields();
    TakeGeometry dialog;
    dialog.Form_Load();
    memoryRequests.clear();
    neighbours->log.calls.clear();
    App().gActionState = 0;
    dialog.cmdApply_Click();
    EXPECT_TRUE(dialog.c.cmdApplyEnabled);

    // The camera runs the recording's geometry and rate.
    const auto settings = camera->Settings();
    EXPECT_EQ(settings.width, 640u);
    EXPECT_EQ(settings.height, 512u);
    EXPECT_EQ(settings.left, 320u);
    EXPECT_EQ(settings.top, 256u);
    EXPECT_EQ(settings.frameRate, 1000u);
    EXPECT_EQ(Par(CP_Center_region_of_interest), 0);

    // The record state is read from the camera; the texts are written after
    // it when it shows a recording (state 2). This camera's type keeps them
    // on the host side, so only the request is seen.
    const auto state = std::find(memoryRequests.begin(), memoryRequests.end(), REQ_READ_RECORD_STATE);
    ASSERT_NE(state, memoryRequests.end());
    const bool texts = std::find(state, memoryRequests.end(), REQ_WRITE_INFO_TEXTS) != memoryRequests.end();
    EXPECT_EQ(texts, c.texts);
    // Not live: the trigger frame is shown again.
    EXPECT_TRUE(Called("ReadAndShowFrame(4," + std::to_string(FC_SHOW_FRAME) + ")"));
    EXPECT_EQ(Frames().ActualFrame(), 4);
  }
}

TEST_F(TakeGeometryCameraTest, WhileLiveApplyPreparesTheRecordMemoryInsteadOfShowingAFrame) {
  TakeFields();
  TakeGeometry dialog;
  dialog.Form_Load();
  App().gActionState = ACTION_LIVE;
  memoryRequests.clear();
  neighbours->log.calls.clear();
  dialog.cmdApply_Click();
  App().gActionState = 0;
  EXPECT_FALSE(Called("ReadAndShowFrame(4," + std::to_string(FC_SHOW_FRAME) + ")"));
  EXPECT_NE(std::find(memoryRequests.begin(), memoryRequests.end(), REQ_PREPARE_RECORDING), memoryRequests.end());
}

}  // namespace
