#pragma once

// The main window against the grabber library itself: libHpxGBit.so bound
// by name, an emulated interface with the emulated camera behind its UART 0
// and on its data channel, the camera's serial channel through SerBridge
// loading the same library. The derived test installs the neighbours. Each
// test gives its interface an address of 127.0.0.0/8 and a MAC of its own
// (the camera lock is by MAC and the tests run side by side).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QvComTestEquipment.h"
#include "QvDevice.h"
#include "channel/CameraLinkLibrary.h"
#include "channel/SerialTransport.h"
#include "defaults/MemoryAddress.h"
#include "flat/FlatApis.h"
#include "ident/Identification.h"
#include "log/LogFlags.h"
#include "neighbours/Neighbours.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "testing/CamFixture.h"
#include "testing/GbitEmulatedInterface.h"
#include "texts/LanguageFile.h"
#include "window/frmMain.h"

class MainGbitFixture : public CamFixture {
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
  }
  void TearDown() override {
    CloseCamera();
    InstallNeighbours({});
    emulated.reset();
    QvComTestEquipment::Reset();
    QvDevice::SetFallbackPause(4000);
    ResetFramesState();
    CamFixture::TearDown();
  }

  // The camera's serial channel and the grabber closed, the library freed
  // (while the installed neighbours still live).
  void CloseCamera() {
    CamControl::CloseCameraLinkSerial(CamControl::PORT_CAMERA_LINK);
    CamControl::CloseGrabber(App().gDeviceNumber, 0);
    FlatApis::kgrab_close(App().gDeviceNumber);
    FlatApis::FreeCLLibrary();
  }
  // The interface at `address` (its MAC ending in `macLast`, a camera lock
  // of its own) with a camera of `model` behind it; the settings file with
  // one small set and the grabber's ini file naming the camera, its answer
  // time-out (ms) and the other interface settings given (lines of its
  // section "TORVIK_PARAMS").
  void StartCamera(const char* address, uint8_t macLast, const std::string& model,
                   const std::string& interfaceSettings = "", int answerTimeOut = 100) {
    const std::string mac = GbitEmulatedInterface::Start(address, macLast, model, emulated, emulatedCamera);
    ASSERT_FALSE(HasFailure());
    WriteFile(dataFolder / "CORVA.CAM", "[test/755x]\r\nLineLen=256\r\nNumLin=64\r\nFrameRate=1000\r\n");
    WriteFile(dataFolder / "hpxgb.ini", std::string("[CAMERA_REL]\r\nAdapterMAC=") + gbittest::kAdapterMac +
                                            "\r\nCameraMAC00=" + mac + "\r\n[TORVIK_PARAMS]\r\nAnswerTimeOut=" +
                                            std::to_string(answerTimeOut) + "\r\n" + interfaceSettings);
    // The grabber library's device record keeps the camera of an earlier
    // open in this process: it is told of this one as the camera selection
    // tells it.
    ASSERT_EQ(FlatApis::kgrab_setparam("SetMACAddress", mac.c_str(), App().gDeviceNumber), 0);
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

  frmMain form;
  std::unique_ptr<gbittest::EmulatedCamera> emulated;
  std::shared_ptr<nvi::EmuCamera> emulatedCamera;
};
