// The main window's camera connection through the grabber library itself:
// libHpxGBit.so bound by name, an emulated interface on 127.0.0.170 or
// 127.0.0.171 with the emulated camera behind its UART 0 and on its data
// channel, the camera's serial channel through SerBridge loading the same
// library, and the frame read-out and camera control themselves.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "CamControlServices.h"
#include "EmuCameraModel.h"
#include "EmuCameraUart.h"
#include "GbitTestPeers.h"
#include "QvComTestEquipment.h"
#include "QvDevice.h"
#include "channel/CameraLinkLibrary.h"
#include "channel/SerialTransport.h"
#include "defaults/MemoryAddress.h"
#include "ident/Identification.h"
#include "flat/FlatApis.h"
#include "log/LogFlags.h"
#include "neighbours/Neighbours.h"
#include "readout/FrameReadoutModule.h"
#include "readout/FramesState.h"
#include "readout/FrameInformation.h"
#include "readout/GrabberAccess.h"
#include "testing/CamFixture.h"
#include "texts/LanguageFile.h"
#include "window/frmMain.h"
#include "UiTest.h"
#include "log/WriteLog.h"
#include <QImage>
#include <QWidget>
#include <chrono>
#include <set>

namespace {

class ConnectionGbitTest : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    ResetFramesState();
    QvDevice::SetFallbackPause(50);
    QvComTestEquipment::UseHostNetwork(std::make_shared<gbittest::ScriptedNetwork>());
    App().gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    App().gstrCamFile = (dataFolder / "CORVA.CAM").string();
    App().gLogFlags = LOG_ERROR;
    auto& n = *neighbours;
    InstallNeighbours({&camera, &form, &n.trigger, &n.files, &frames, &n.setup, &n.picture, &n.service, &n.profile});
  }
  void TearDown() override {
    CamControl::CloseCameraLinkSerial(CamControl::PORT_CAMERA_LINK);
    CamControl::CloseGrabber(App().gDeviceNumber, 0);
    FlatApis::kgrab_close(App().gDeviceNumber);
    FlatApis::FreeCLLibrary();
    InstallNeighbours({});
    emulated.reset();
    QvComTestEquipment::Reset();
    QvDevice::SetFallbackPause(4000);
    ResetFramesState();
    CamFixture::TearDown();
  }

  // The interface at `address` (its MAC ending in `macLast`, a camera lock
  // of its own) with a camera of `model` behind it; the settings file with
  // one small set and the grabber's ini file naming the camera.
  void StartCamera(const char* address, uint8_t macLast, const std::string& model) {
    nvi::EmuOptions options;
    options.address = address;
    options.identity.mac[5] = macLast;
    char mac[18];
    std::snprintf(mac, sizeof mac, "00-50-C2-10-00-%02X", macLast);
    emulated = std::make_unique<gbittest::EmulatedCamera>(options);
    ASSERT_TRUE(emulated->Start());
    emulatedCamera = std::make_shared<nvi::EmuCamera>(
        *nvi::EmuCameraModel::Find(model), std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
    nvi::EmuCameraUart::Attach(*emulated->serial, emulatedCamera, emulated->channel.get());
    QvComTestEquipment::RedirectBroadcasts({address});
    QvComTestEquipment::RedirectBroadcastPort(68, gbittest::kBootpPort);
    WriteFile(dataFolder / "CORVA.CAM", "[test/755x]\r\nLineLen=256\r\nNumLin=64\r\nFrameRate=1000\r\n");
    WriteFile(dataFolder / "hpxgb.ini", std::string("[CAMERA_REL]\r\nAdapterMAC=") + gbittest::kAdapterMac +
                                            "\r\nCameraMAC00=" + mac + "\r\n[TORVIK_PARAMS]\r\nAnswerTimeOut=100\r\n");
  }
  // A camera of type 6 holds the memory word that this program gave it for
  // its whole sensor in an earlier session (fresh from the factory it
  // answers its status with another word, and each status read of the
  // connection then fails and reconnects the grabber).
  void KeepMemoryWordOfAnEarlierSession() {
    auto reply = [this](const char* command) {
      emulatedCamera->Receive(command);
      std::string text;
      for (const auto& [due, byte] : emulatedCamera->TakeScheduled()) text.push_back(static_cast<char>(byte));
      return text;
    };
    std::string version = reply(":v");
    const std::string extended = reply(":V");
    CamControl::IdentifyCamera(version, extended, Cam().CamVers, 1);
    CamControl::SetReadAddress(1024, 1280);  // the working set it reports: 1280 x 1024
    char word[16];
    std::snprintf(word, sizeof word, "%08X", static_cast<unsigned>(Cam().CamVers.lngMemoryConfig) & ~16u);
    reply((std::string(":R1") + word).c_str());
    ResetCamState();
  }
  int32_t GrabberTimeout() {
    int32_t value = 0;
    EXPECT_EQ(FlatApis::kgrab_getparam("Timeout", &value, App().gDeviceNumber), 0);
    return value;
  }

  frmMain form;
  CamControlServices camera;
  FrameReadoutModule frames;
  std::unique_ptr<gbittest::EmulatedCamera> emulated;
  std::shared_ptr<nvi::EmuCamera> emulatedCamera;
};

TEST_F(ConnectionGbitTest, TheCamera7500IsConnectedAndItsReconnectionTakesTheLongerTimeout) {
  StartCamera("127.0.0.170", 0xB0, "7500");
  KeepMemoryWordOfAnEarlierSession();
  ASSERT_EQ(form.InitGrabberCamera(true, 3, true), 0);
  EXPECT_TRUE(CamControl::IsGrabberOpen());
  EXPECT_EQ(Cam().CamVers.CameraType, 6);
  EXPECT_EQ(Cam().CamVers.bolIdentified, -1);
  EXPECT_EQ(Cam().gintConnectionState, 1);
  EXPECT_EQ(form.Model()("cmdConnect").picture, "imgConnected");
  EXPECT_EQ(GrabberTimeout(), 500) << "the first connection knows no camera type yet";

  form.cmdConnect_Click();
  EXPECT_TRUE(CamControl::IsGrabberOpen());
  EXPECT_EQ(Cam().CamVers.CameraType, 6);
  EXPECT_EQ(Cam().gintConnectionState, 1);
  EXPECT_EQ(form.Model()("cmdConnect").picture, "imgConnected");
  EXPECT_EQ(GrabberTimeout(), 1500);
  EXPECT_FALSE(form.Model()("pgbReconnect").visible);
}

TEST_F(ConnectionGbitTest, AnotherCameraTypeGetsTheShortTimeout) {
  StartCamera("127.0.0.171", 0xB1, "2");
  ASSERT_EQ(form.InitGrabberCamera(true, 3, true), 0);
  EXPECT_EQ(Cam().CamVers.CameraType, 2);
  EXPECT_EQ(Cam().gintConnectionState, 1);
  EXPECT_EQ(form.Model()("cmdConnect").picture, "imgConnected");
  EXPECT_EQ(GrabberTimeout(), 500);
}

// Live mode on the window offscreen, with the real picture control: the
// camera's frames reach Pictor1, and with mnuDisplayPpin checked the input
// labels show the frame's inputs.
TEST_F(ConnectionGbitTest, LiveShowsTheCamerasFramesAndTheInputsOfEachFrame) {
  StartCamera("127.0.0.172", 0xB2, "7500");
  KeepMemoryWordOfAnEarlierSession();
  auto& n = *neighbours;
  InstallNeighbours({&camera, &form, &n.trigger, &n.files, &frames, &n.setup, &form.Pictor1(), &n.service, &n.profile});
  App().gbolfrmMainLoaded = -1;
  form.Load();
  form.Show(nullptr);
  QWidget* window = form.Widget();
  ASSERT_EQ(form.InitGrabberCamera(false, 3, true), 0);
  ASSERT_EQ(Cam().CamVers.CameraType, 6);
  ASSERT_TRUE(qv::ui::testing::Trigger(window, "mnuDisplayPpin"));
  // The live loop's time limit on the steady clock.
  modWritelog::SetCounterSource(
      [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
      },
      1000000);
  modWritelog::ElapsedTime(false);
  ASSERT_EQ(form.DoLiveNow(700), 0);
  // The last frame shown carries a counter past the first live frames.
  ASSERT_NE(Readout().gLastFrameBuffer, 0);
  const auto iif = CamControl::ReadIif(Readout().gLastFrameBuffer);
  EXPECT_GT(iif[4] | iif[5] << 8, 3);
  // The 7500 reports no inputs set: four clear digital inputs, analog 0.
  EXPECT_EQ(qv::ui::testing::Text(window, "lblDigStatus"), "D:1111");
  EXPECT_EQ(qv::ui::testing::Text(window, "lblAnalogStatus").left(4), "A:0 ");
  // The picture shows the camera's pattern: many grey levels, not one.
  const QImage picture = window->findChild<QWidget*>("Pictor1")->grab().toImage();
  std::set<int> greys;
  for (int y = 0; y < picture.height(); y += 7)
    for (int x = 0; x < picture.width(); x += 7) greys.insert(qGray(picture.pixel(x, y)));
  EXPECT_GT(greys.size(), 50u);
  qv::ui::testing::Screenshot(window, "frmMain_live_inputs");
  form.Unload();
}

}  // namespace
