#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>

#include "ComponentFactory.h"
#include "EmuCameraModel.h"
#include "EmuCameraUart.h"
#include "GbitTestPeers.h"
#include "QvComTestEquipment.h"
#include "QvDevice.h"
#include "channel/CameraLinkLibrary.h"
#include "flat/FlatApis.h"
#include "log/LogFlags.h"
#include "neighbours/Neighbours.h"
#include "readout/FrameReadoutModule.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "readout/PictorPicture.h"
#include "testing/CamFixture.h"
#include "testing/GbitCameraSession.h"
#include "testing/GbitEmulatedInterface.h"

// Test equipment: the grabber library itself (libHpxGBit.so bound by name)
// against an emulated interface with the emulated camera behind its UART 0
// and on its data channel, the camera's serial channel through SerBridge,
// the frame read-out real behind the neighbours with the picture control
// itself, fakes for the rest. Each test gives its interface an address of
// 127.0.0.0/8 and a MAC of its own (the camera lock is by MAC and the tests
// run side by side). Test thread only.
class GbitLiveFixture : public CamFixture {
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
    CamControl::CloseCameraLinkSerial(CamControl::PORT_CAMERA_LINK);
    CamControl::CloseGrabber(App().gDeviceNumber, 0);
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
    const std::string mac = GbitEmulatedInterface::Start(address, macLast, model, emulated, camera);
    ASSERT_FALSE(HasFailure());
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
