// The camera control as the application services reach it.

#include <gtest/gtest.h>

#include "AppState.h"
#include "CamControlServices.h"
#include "CamState.h"
#include "display/InfoLines.h"
#include "texts/LanguageFile.h"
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
  // The colour mode and the steps are kept per frame source, so the source is selected here and
  // its own row filled. The services must read the row of the selected source.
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
  // -1 is Basic's True. Just the chosen flag is set, so the two arguments give different factors.
  cam.CamVers.bolDoubleSpeedChosen = -1;
  EXPECT_EQ(services.GetModeFactor(false), 2);
  EXPECT_EQ(services.GetModeFactor(true), 1);
  // Stored in pixels but read back in steps: the raw file's horizontal step of 2 set above turns
  // 1280 into 640. The minimum below is stored in steps already and comes back as it is.
  CamControl::AccessImageWidth(CamControl::GEOMETRY_PIXELS, 1280);
  CamControl::AccessMinImageSize(CamControl::GEOMETRY_STEPS, 1, 10);
  EXPECT_EQ(services.ImageWidth(), 640);  // in steps of the raw file
  EXPECT_EQ(services.MinImageSize(1), 10);
}

TEST_F(CamControlServicesTest, TheParameterRecordsFitTheirTimingWithTheSensorClock) {
  // Type 4 at 999 lines, 999 fps wished: 84.915 MHz; rounded down the frame
  // timer gives 998, rounded up 999.
  auto& cam = Cam();
  cam.CamVers.CameraType = 4;
  cam.CamVers.lngTypeGroup = 1;
  // These give the expected clock: 999 lines plus 1 overhead line, times 85 clocks a line, times
  // 999 frames a second is 84,915,000 Hz. That lies between the two sensor clock limits, so the
  // wished rate can be kept.
  cam.gdblLineClocks = 85;
  cam.glngFrameOverheadLines = 1;
  cam.gdblMaxSensorClock = 91.7;
  cam.gdblMinSensorClock = 2.21;
  CamControl::AccessImagePar4(CamControl::GEOMETRY_STEPS, 0, 32);
  CamControl::AccessImagePar4(CamControl::GEOMETRY_STEPS, 1, 1);
  CameraControl::SensorTimingRequest request;
  request.frameRate = 999;
  request.lineLen = 1280;
  request.numLin = 999;
  request.timingParam = 64;
  request.cameraType = 4;
  const auto result = services.CalcSensorTiming(5, request);
  EXPECT_EQ(result.lineLen, 1280);
  EXPECT_EQ(result.numLin, 999);
  EXPECT_DOUBLE_EQ(result.sensorFreq, 84.915);
  EXPECT_DOUBLE_EQ(result.frameRate, 999);
  // A fit that cannot be made (no width unit) leaves the request as it is.
  cam.block.lngAlignUnitX = 0;
  const auto kept = services.CalcSensorTiming(5, request);
  EXPECT_EQ(kept.lineLen, 1280);
  EXPECT_DOUBLE_EQ(kept.frameRate, 999);
  EXPECT_DOUBLE_EQ(kept.sensorFreq, 0);
  // The fixed frequency comes from set 0 of the parameter array, not from the request fitted
  // above.
  App().gaCamPar(0, CP_ActSensorFreq) = 85;
  EXPECT_DOUBLE_EQ(services.FixedSensorFrequency(), 85);
}

// The status bar's first panel names the gain as a factor and the binning
// of the frame source, as the camera control converts them: a type 6 gain
// register of 1500 is 1.5 (1473 and up), 2 x 1 steps are " (X2)" (and the
// width counted in the source's steps).
TEST_F(CamControlServicesTest, TheStatusBarTakesGainAndBinningFromTheCameraControl) {
  auto& n = *neighbours;
  // The services under test take the first place and the fixture's neighbours the others, so the
  // gain and binning in the panel text come from the camera control while the text itself can be
  // read from n.main.
  InstallNeighbours({&services, &n.main, &n.trigger, &n.files, &n.frames, &n.setup, &n.picture, &n.service,
                     &n.profile});
  App().gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
  ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
  auto& cam = Cam();
  cam.CamVers.CameraType = 6;
  const int16_t set = 1;
  // Column 1 of the index row names the set of the first scan mode. Using set 1 instead of 0 makes
  // the test fail if the panel skips the index and reads set 0.
  App().gaCamParSetIndex[0][1] = set;
  App().gaCamPar(set, CP_LineLen) = 1280;
  App().gaCamPar(set, CP_NumLin) = 1024;
  App().gaCamPar(set, CP_FrameRate) = 1000;
  App().gaCamPar(set, CP_TotalGain) = 1500;
  KGRAB::UpdateStatusBar();
  EXPECT_EQ(n.main.panelText[1], "Image: 1280x1024, 1000 Hz, *1.5");
  // The set still holds a width of 1280. The panel multiplies it by the horizontal step, 1280 x 2
  // = 2560, and a vertical step of 1 leaves the 1024 lines alone.
  cam.CamVers.gaFrameSourceSteps[cam.CamVers.gFrameSource] = {2, 1, 2, 1};
  App().gaCamPar(set, CP_TotalGain) = 1024;
  KGRAB::UpdateStatusBar();
  EXPECT_EQ(n.main.panelText[1], "Image: 2560x1024 (X2), 1000 Hz, *1");
  // The same factor needs another register value here: 1536 / 1024 is exactly 1.5, whereas type 6
  // shows 1.5 for 1500 already.
  cam.CamVers.CameraType = 7;
  App().gaCamPar(set, CP_TotalGain) = 1536;
  KGRAB::UpdateStatusBar();
  EXPECT_EQ(n.main.panelText[1], "Image: 2560x1024 (X2), 1000 Hz, *1.5");
}

TEST_F(CamControlServicesTest, TheServicesGeometryLimitsAndSteps) {
  CamControl::AccessImageWidth(CamControl::GEOMETRY_MAXIMUM, 1696);
  CamControl::AccessImageHeight(CamControl::GEOMETRY_MAXIMUM, 1710);
  CamControl::AccessImagePar4(CamControl::GEOMETRY_STEPS, 1, 2);
  EXPECT_EQ(services.ImageWidthLimit(), 1696);
  EXPECT_EQ(services.ImageHeightLimit(), 1710);
  EXPECT_EQ(services.VerticalStep(), 2);
  EXPECT_EQ(services.AlignImageWidth(37), 37) << "no left-position unit yet";
  // With a unit of 16 the width goes to the nearest multiple, and a half goes up: 37 / 16 is 2.31
  // and gives 32, 40 / 16 is 2.5 and gives 48. Rounding halves to even would give 32 for both.
  CamControl::AccessImagePar4(CamControl::GEOMETRY_STEPS, 2, 16);
  EXPECT_EQ(services.AlignImageWidth(37), 32);
  EXPECT_EQ(services.AlignImageWidth(40), 48);
}

TEST_F(CamControlServicesTest, TheServicesUseTheCommandChannel) {
  // Built before the channel is opened, so that the library calls below reach the bridge instead
  // of a real serial library.
  FakeSerialBridge bridge;
  Cam().gSerialBoard = 2;
  InstallNeighbours({&services, &neighbours->main, &neighbours->trigger, &neighbours->files, &neighbours->frames,
                     &neighbours->setup});
  Camera().InitCameraLinkSerial(3);
  Camera().SendString(3, ":AN");
  Camera().CloseCameraLinkSerial(3);
  // The index handed to the library is gSerialBoard, 2, and not the port number 3 that the calls
  // name. The text goes out as given, with no terminator added.
  EXPECT_EQ(bridge.inits, std::vector<uint32_t>{2});
  EXPECT_EQ(bridge.writes, std::vector<std::string>{":AN"});
  EXPECT_EQ(bridge.closes.size(), 1u);
}

}  // namespace
