// The adjustment form's time-stamp check on frames that the emulated camera
// recorded, read back through the grabber library and the frame read-out
// itself: the camera moves the time stamps of chosen frames.

#include <gtest/gtest.h>

#include <QLocale>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AdjustCamPar.h"
#include "AppState.h"
#include "CamState.h"
#include "ServiceState.h"
#include "readout/FramesState.h"
#include "testing/GbitCameraSession.h"
#include "testing/GbitLiveFixture.h"

namespace {

class AdjustGbitTest : public GbitLiveFixture {
 protected:
  void SetUp() override {
    GbitLiveFixture::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::system());
    Svc() = ServiceState{};
    GbitLiveFixture::TearDown();
  }
};

TEST_F(AdjustGbitTest, RecordedFrameWhoseTimeStampJumpsIsListed) {
  App().gDeviceNumber = 1;
  ASSERT_NO_FATAL_FAILURE(Connect("127.0.0.163", 0xA3, "3", 256, 64));
  nvi::EmuCameraFaults faults = camera->Faults();
  faults.triggerAtFrame = 10;
  camera->SetFaults(faults);
  // From frame 12 on every stamp is 20 counts (about 1 ms) later.
  nvi::EmuPictureKnobs picture;
  for (uint32_t n = 12; n <= 20; ++n) picture.stampShift[n] = 20;
  camera->SetPicture(picture);
  ASSERT_NO_FATAL_FAILURE(GbitCameraSession::RecordAndReadBack(kSet, 20, 10, [this] {
    while (camera->IsRecording()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }));
  App().glngDisplayFirstFrame = 1;
  App().glngDisplayFrameCount = 20;
  ASSERT_GT(Cam().gdblTimerBasis, 0);

  AdjustCamPar form;
  form.Form_Load();
  // One frame period (1000 frames per second) and two counts.
  EXPECT_EQ(form.Controls().Text("txtTimeDiff"), QLocale().toString(1 + 2 * Cam().gdblTimerBasis / 1000, 'f', 3).toStdString());
  form.cmdCheckDiff_Click();
  ASSERT_EQ(form.lstWrongTs.items.size(), 1u);
  // A frame period and the 20 counts, give or take the rounding of a count.
  const std::string& line = form.lstWrongTs.items[0];
  ASSERT_EQ(line.substr(0, 7), "00012  ");
  const double moved = 1 + 20 * Cam().gdblTimerBasis / 1000;
  EXPECT_NEAR(std::stod(line.substr(7)), moved, 1.5 * Cam().gdblTimerBasis / 1000) << line;
  EXPECT_EQ(form.lngCheckFrame, 1);
}

}  // namespace
