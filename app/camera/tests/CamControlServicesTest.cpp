// The camera control as the application services reach it.

#include <gtest/gtest.h>

#include "CamControlServices.h"
#include "CamState.h"
#include "neighbours/Neighbours.h"
#include "state/ImageGeometry.h"
#include "testing/CamFixture.h"
#include "testing/FakeSerialBridge.h"

namespace {

class CamControlServicesTest : public CamFixture {
 protected:
  CamControlServices services;
};

TEST_F(CamControlServicesTest, TheServicesReadAndWriteTheCameraState) {
  auto& cam = Cam();
  services.SetCameraName("hall 3");
  EXPECT_EQ(cam.CamVers.strCameraName, "hall 3");
  cam.CamVers.gFrameSource = FRAME_SOURCE_RAW_FILE;
  cam.CamVers.gaFrameSourceParams[FRAME_SOURCE_RAW_FILE].colorMode = 1;
  cam.CamVers.gaFrameSourceSteps[FRAME_SOURCE_RAW_FILE] = {2, 1, 0, 0};
  EXPECT_EQ(services.FrameSourceColorMode(), 1);
  EXPECT_EQ(services.FrameSourceSteps().x, 2);
  EXPECT_EQ(services.FrameSourceSteps().y, 1);
  services.SetTrailerCount(7);
  services.SetFramesBeforeTrigger(9);
  EXPECT_EQ(cam.CamVers.lngTrailerCount, 7);
  EXPECT_EQ(cam.CamVers.lngFramesBeforeTrigger, 9);
  cam.CamVers.CameraType = 6;
  cam.CamVers.lngTypeGroup = 1;
  cam.gCommandPort = 3;
  cam.glngNumLin = 624;
  cam.gPixelsPerMemUnit = 16;
  EXPECT_EQ(services.CameraType(), 6);
  EXPECT_EQ(services.TypeGroup(), 1);
  EXPECT_EQ(services.CommandPort(), 3);
  EXPECT_EQ(services.NumLin(), 624);
  EXPECT_EQ(services.PixelsPerMemUnit(), 16);
  cam.CamVers.bolDoubleSpeedChosen = -1;
  EXPECT_EQ(services.GetModeFactor(false), 2);
  EXPECT_EQ(services.GetModeFactor(true), 1);
  CamControl::AccessImageWidth(CamControl::GEOMETRY_PIXELS, 1280);
  CamControl::AccessMinImageSize(CamControl::GEOMETRY_STEPS, 1, 10);
  EXPECT_EQ(services.ImageWidth(), 640);  // in steps of the raw file
  EXPECT_EQ(services.MinImageSize(1), 10);
}

TEST_F(CamControlServicesTest, TheServicesUseTheCommandChannel) {
  FakeSerialBridge bridge;
  Cam().gSerialBoard = 2;
  InstallNeighbours({&services, &neighbours->main, &neighbours->trigger, &neighbours->files, &neighbours->frames,
                     &neighbours->setup});
  Camera().InitCameraLinkSerial(3);
  Camera().SendString(3, ":AN");
  Camera().CloseCameraLinkSerial(3);
  EXPECT_EQ(bridge.inits, std::vector<uint32_t>{2});
  EXPECT_EQ(bridge.writes, std::vector<std::string>{":AN"});
  EXPECT_EQ(bridge.closes.size(), 1u);
}

}  // namespace
