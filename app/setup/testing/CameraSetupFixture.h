#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamControlServices.h"
#include "CamState.h"
#include "CameraSetupServices.h"
#include "CameraSetupView.h"
#include "EmuCameraModel.h"
#include "Environment.h"
#include "UiTest.h"
#include "params/SettingsFile.h"
#include "requests/RemoteCamera.h"
#include "requests/RequestObserver.h"
#include "state/ImageGeometry.h"
#include "testing/EmulatedCameraFixture.h"
#include "texts/LanguageFile.h"

// Test equipment: the camera setup dialog on its window (offscreen) for an
// emulated camera on the Camera Link channel, identified, with one
// user-defined parameter set of half the sensor, centred; the real camera
// control and the setup dialog behind the services' neighbours, fakes for
// the rest. Every camera request and memory request, every settings-file
// write and the fakes' calls go into one ordered log: "Request(305)",
// "Memory(242)", "WriteSettings", "SendTriggerValues(...)".
class CameraSetupFixture : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    UseVirtualTime();
    AppState& app = App();
    app.gstrAppPath = qv::platform::ProgramFolder().string();
    app.gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    app.gbolAppRunning = -1;
    app.gstrCamFile = (dataFolder / "CORVA.CAM").string();
    Install();
    CamControl::SetRequestObserverForTest([this](const CamControl::ObservedRequest& call) {
      neighbours->log.Add((call.memory ? "Memory(" : "Request(") + std::to_string(call.request) + ")");
    });
    KGRAB::SetSettingsWriteObserverForTest([this](const std::string&) { neighbours->log.Add("WriteSettings"); });
  }
  void TearDown() override {
    form.Unload();
    KGRAB::SetSettingsWriteObserverForTest(nullptr);
    CamControl::SetRequestObserverForTest(nullptr);
    EmulatedCameraFixture::TearDown();
  }
  // The neighbours: the real camera control and setup dialog, the fakes.
  void Install() {
    FakeNeighbours& f = *neighbours;
    InstallNeighbours({&cameraServices, &f.main, &f.trigger, &f.files, &f.frames, &setupServices, &f.picture,
                       &f.service, &f.profile});
  }
  // The model connected and identified, with its parameter set.
  void Camera(const nvi::EmuCameraRow& row) {
    Connect(row);
    ASSERT_EQ(CamControl::RemoteCamera(0, CamControl::PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
    ASSERT_EQ(Cam().CamVers.bolIdentified, -1);
    ParameterSet();
  }
  void Camera(const std::string& model) { Camera(*nvi::EmuCameraModel::Find(model)); }
  // One user-defined set (base 0) of camera type index 0: half the sensor,
  // centred, at 500 frames per second.
  void ParameterSet() {
    AppState& app = App();
    app.gintCamTypeCount = 1;
    app.gaCamTypeNames[0] = "Kestra";
    app.gaCamParSetIndex[0] = {1, 0, 0, 0, 0};
    app.gCamParCamTyp = 0;
    app.gCamParScanMode = 0;
    CamParTable& p = app.gaCamPar;
    const int32_t sensorWidth = CamControl::AccessImageWidth(CamControl::GEOMETRY_MAXIMUM, 0);
    const int32_t sensorHeight = CamControl::AccessImageHeight(CamControl::GEOMETRY_MAXIMUM, 0);
    const int32_t width = sensorWidth > 0 ? sensorWidth / 2 : 320;
    const int32_t height = sensorHeight > 0 ? sensorHeight / 2 : 240;
    p(0, CP_FrameRate) = 500;
    p(0, CP_LineLen) = width;
    p(0, CP_NumLin) = height;
    p(0, CP_FrameLeft) = width / 2;
    p(0, CP_FrameTop) = height / 2;
    p(0, CP_ActSensorFreq) = 100;
    p(0, CP_Photo) = 100;
    p(0, CP_PhotoLow) = 50;
    p(0, CP_UseLowLight) = 0;
    p(0, CP_UseMaxShutter) = 0;
    p(0, CP_BlackLevel) = 109;
    p(0, CP_TotalGain) = 1;
    p(0, CP_slope_value) = 1;
    p(0, CP_slope_count) = 1;
    p(0, CP_Videodatenbreite) = 8;
    p(0, CP_UserDefined) = 1;
    p(0, CP_Frames_before_relative) = 0;
  }
  // The dialog loaded and shown.
  QWidget* Open() {
    form.Show(nullptr);
    return form.Widget();
  }
  CameraSetup& Dialog() { return *form.Model(); }
  // The log entries from now on.
  void ClearLog() { neighbours->log.calls.clear(); }
  std::vector<std::string> Logged(const std::vector<std::string>& prefixes) const {
    std::vector<std::string> picked;
    for (const std::string& call : neighbours->log.calls)
      for (const std::string& prefix : prefixes)
        if (call.rfind(prefix, 0) == 0) {
          picked.push_back(call);
          break;
        }
    return picked;
  }
  // The camera commands received since the mark.
  std::vector<std::string> Commands(const nvi::EmuCameraMark& from) {
    std::vector<std::string> texts;
    for (const auto& step : camera->Since(from)) texts.push_back(step.text);
    return texts;
  }

  CamControlServices cameraServices;
  CameraSetupForm form;
  CameraSetupServices setupServices{form};
};
