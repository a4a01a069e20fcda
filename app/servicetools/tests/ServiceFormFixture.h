#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppState.h"
#include "CamControlServices.h"
#include "CamState.h"
#include "ServiceState.h"
#include "ServiceToolsServices.h"
#include "readout/FramesState.h"
#include "requests/RemoteCamera.h"
#include "testing/EmulatedCameraFixture.h"
#include "texts/LanguageFile.h"

// A service form's code for an emulated camera on the Camera Link channel:
// the language texts loaded, the data folder the test's own, the camera
// control and the service tools' neighbour real, fakes for the rest, on the
// camera's virtual clock; the service and frame read-out globals fresh for
// each case. One test thread.
class ServiceFormFixture : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    UseVirtualTime();
    AppState& app = App();
    app.gstrAppPath = qv::platform::ProgramFolder().string();
    app.gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    app.gLogFlags = 0;
    app.gstrDataPath = dataFolder.string();
    app.gstrCamFile = (dataFolder / "CORVA.CAM").string();
    FakeNeighbours& f = *neighbours;
    InstallNeighbours({&cameraServices, &f.main, &f.trigger, &f.files, &f.frames, &f.setup, &f.picture, &service,
                       &f.profile});
    Svc() = ServiceState{};
  }
  void TearDown() override {
    Svc() = ServiceState{};
    Readout() = FramesState{};
    EmulatedCameraFixture::TearDown();
  }

  // The camera of `model` connected and identified; the only camera type,
  // its set 1 in force.
  void Identify(const std::string& model) {
    Connect(model);
    ASSERT_EQ(CamControl::RemoteCamera(0, CamControl::PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
    AppState& app = App();
    app.gintCamTypeCount = 1;
    app.gaCamParSetIndex[0] = {1, 0, 0, 0, 0};
  }
  // The commands the camera took since `from`.
  std::vector<std::string> Commands(const nvi::EmuCameraMark& from) {
    std::vector<std::string> texts;
    for (const auto& step : camera->Since(from)) texts.push_back(step.text);
    return texts;
  }

  CamControlServices cameraServices;
  ServiceToolsServices service;
};
