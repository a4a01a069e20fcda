// The live picture and a recording read back through the grabber library
// itself: libHpxGBit.so bound by name, an emulated interface on 127.0.0.160
// to 127.0.0.162 with the
// emulated camera behind its UART 0 and on its data channel, the camera's
// serial channel through SerBridge, and the picture control itself. Every
// frame carries the image marker and its counter's pattern; the picture
// control does not touch the grabber's buffers once the grabber is closed.
// (The camera library takes only widths of a multiple of 4: frames of other
// widths are tested with the grabber stand-in.)

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "ComponentFactory.h"
#include "EmuCameraModel.h"
#include "EmuCameraUart.h"
#include "GbitTestPeers.h"
#include "QvComTestEquipment.h"
#include "QvDevice.h"
#include "UiTest.h"
#include "channel/CameraLinkLibrary.h"
#include "channel/SerialTransport.h"
#include "flat/FlatApis.h"
#include "grabber/GrabberParams.h"
#include "log/LogFlags.h"
#include "memory/MemoryRequest.h"
#include "memory/RecordSequences.h"
#include "neighbours/Neighbours.h"
#include "readout/FrameInformation.h"
#include "readout/FrameReadoutModule.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "readout/PictorPicture.h"
#include "readout/ReadAndShowFrame.h"
#include "requests/RemoteCamera.h"
#include "testing/CamFixture.h"
#include "testing/GbitCameraSession.h"

using namespace CamControl;

namespace {

class GbitLive : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    ResetFramesState();
    QvDevice::SetFallbackPause(50);
    QvComTestEquipment::UseHostNetwork(std::make_shared<gbittest::ScriptedNetwork>());
    QString message;
    pictor.reset(qv::platform::ComponentFactory::CreateControl("PICTORLib.Pictor", nullptr, &message));
    ASSERT_NE(pictor, nullptr) << message.toStdString();
    picture = std::make_unique<PictorPicture>(pictor.get());
    auto& n = *neighbours;
    InstallNeighbours(
        {&n.camera, &n.main, &n.trigger, &n.files, &module, &n.setup, picture.get(), &n.service, &n.profile});
    App().gaCamParSetIndex[0][1] = kSet;
    App().gLogFlags = LOG_ERROR;
  }
  void TearDown() override {
    CloseCameraLinkSerial(PORT_CAMERA_LINK);
    CloseGrabber(App().gDeviceNumber, 0);
    FlatApis::FreeCLLibrary();
    InstallNeighbours({});
    picture.reset();
    pictor.reset();
    emulated.reset();
    QvComTestEquipment::Reset();
    QvDevice::SetFallbackPause(4000);
    ResetFramesState();
    CamFixture::TearDown();
  }

  // The interface at `address` with a camera of `model` behind UART 0 and
  // on channel 0; the grabber opened at width x height and the camera
  // identified through the serial channel. The interface's MAC address ends
  // in `macLast`: each test takes the camera lock of a MAC of its own, as
  // the tests run side by side.
  void Connect(const char* address, uint8_t macLast, const std::string& model, int32_t width, int32_t height) {
    nvi::EmuOptions options;
    options.address = address;
    options.identity.mac[5] = macLast;
    char mac[18];
    std::snprintf(mac, sizeof mac, "00-50-C2-10-00-%02X", macLast);
    emulated = std::make_unique<gbittest::EmulatedCamera>(options);
    ASSERT_TRUE(emulated->Start());
    camera = std::make_shared<nvi::EmuCamera>(*nvi::EmuCameraModel::Find(model),
                                              std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
    nvi::EmuCameraUart::Attach(*emulated->serial, camera, emulated->channel.get());
    QvComTestEquipment::RedirectBroadcasts({address});
    QvComTestEquipment::RedirectBroadcastPort(68, gbittest::kBootpPort);

    WriteFile(dataFolder / "x.cam",
              "[cam/mode]\r\nLinelen=" + std::to_string(width) + "\r\nNumlin=" + std::to_string(height) + "\r\n");
    WriteFile(dataFolder / "hpxgb.ini", std::string("[CAMERA_REL]\r\nAdapterMAC=") + gbittest::kAdapterMac +
                                            "\r\nCameraMAC00=" + mac + "\r\nCameraMAC01=" + mac + "\r\nCameraMAC02=" + mac +
                                            "\r\n[TORVIK_PARAMS]\r\nAnswerTimeOut=100\r\n");
    const std::string text = (dataFolder / "x.cam").string() + ";cam/mode;" + (dataFolder / "hpxgb.ini").string();
    ASSERT_NO_FATAL_FAILURE(GbitCameraSession::OpenAndIdentify(text, kSet, width, height));
  }

  static constexpr int16_t kSet = 1;
  FrameReadoutModule module;
  std::unique_ptr<QWidget> pictor;
  std::unique_ptr<PictorPicture> picture;
  std::unique_ptr<gbittest::EmulatedCamera> emulated;
  std::shared_ptr<nvi::EmuCamera> camera;
};

TEST_F(GbitLive, FiftyLiveFramesCarryTheirMarkerAndPatternAndThePictureForgetsThemAtTheClose) {
  Connect("127.0.0.160", 0xA0, "3", 256, 64);
  ASSERT_EQ(ReadAndShowFrame(0, FC_LIVE_START), 0);
  int32_t lastCounter = -1;
  for (int i = 1; i <= 50; ++i) {
    ASSERT_EQ(ReadAndShowFrame(i, FC_LIVE_NEXT), 0) << i;
    const auto* frame = reinterpret_cast<const uint8_t*>(Readout().gLiveBufferPtr);
    ASSERT_NE(frame, nullptr);
    const auto iif = ReadIif(Readout().gLiveBufferPtr);
    ASSERT_EQ(IifWord(iif, 0), IMAGE_MARKER) << i;
    const int32_t counter = iif[4] | iif[5] << 8;
    EXPECT_GT(counter, lastCounter) << "a new frame each time";
    lastCounter = counter;
    for (int64_t o = IIF_BYTES; o < 256 * 64; o += 97) {
      ASSERT_EQ(frame[o], (o % 256 + 3 * (o / 256) + 29 * counter) % 256) << i << " at " << o;
    }
  }
  EXPECT_EQ(picture->ImageWidth(), 256);
  const int32_t grey = picture->GetSourceGreyLevel(10, 10);
  EXPECT_EQ(grey, reinterpret_cast<const uint8_t*>(Readout().gLiveBufferPtr)[(63 - 10) * 256 + 10]);
  EXPECT_EQ(ReadAndShowFrame(0, FC_LIVE_STOP), 0);

  // The grabber frees its buffers: a refill and a pixel query afterwards
  // read none of them.
  EXPECT_EQ(CloseGrabber(App().gDeviceNumber, 0), 0);
  picture->SetPaint(true);
  ASSERT_TRUE(qv::platform::LateBound::Set(pictor.get(), "DisplayBrightness", 0.5));
  picture->Refresh();
  EXPECT_EQ(picture->GetSourceGreyLevel(10, 10), 0);
}

TEST_F(GbitLive, TwentyRecordedFramesAreReadBackWithTheirCountersAndPatterns) {
  App().gDeviceNumber = 2;
  Connect("127.0.0.162", 0xA2, "3", 256, 64);
  auto& vers = Cam().CamVers;
  nvi::EmuCameraFaults faults = camera->Faults();
  faults.triggerAtFrame = 10;
  camera->SetFaults(faults);
  ASSERT_NO_FATAL_FAILURE(GbitCameraSession::RecordAndReadBack(kSet, 20, 10, [this] {
    while (camera->IsRecording()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }));
  for (int32_t n = 1; n <= 20; ++n) {
    ASSERT_EQ(ReadAndShowFrame(n, FC_READ_FRAME), 0) << n;
    const auto* frame = reinterpret_cast<const uint8_t*>(Readout().gLastFrameBuffer);
    ASSERT_NE(frame, nullptr);
    const auto iif = ReadIif(Readout().gLastFrameBuffer);
    ASSERT_EQ(IifWord(iif, 0), IMAGE_MARKER) << n;
    EXPECT_EQ(vers.lngIifFrameCounter, n);
    EXPECT_EQ((iif[7] & 4) != 0, n == 10) << "the trigger frame's flag";
    for (int64_t o = IIF_BYTES; o < 256 * 64; o += 89) {
      ASSERT_EQ(frame[o], (o % 256 + 3 * (o / 256) + 29 * n) % 256) << n << " at " << o;
    }
  }
}

}  // namespace
