#pragma once

#include <cstdint>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
#include "ComponentFactory.h"
#include "CamState.h"
#include "neighbours/Neighbours.h"
#include "readout/FrameReadoutModule.h"
#include "readout/FramesState.h"
#include "readout/PictorPicture.h"
#include "requests/RemoteCamera.h"
#include "testing/EmulatedCameraFixture.h"
#include "testing/GrabberStandIn.h"

// Test equipment: the frame read-out against the emulated camera on the
// camera's virtual clock, the grabber stand-in double-buffering the camera's
// video output, the read-out installed as the frames neighbour and
// recording fakes for the other modules. Every case starts from a fresh
// read-out state. One test thread.
class FramesFixture : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    ResetFramesState();
    UseVirtualTime();
    auto& n = *neighbours;
    InstallNeighbours(
        {&n.camera, &n.main, &n.trigger, &n.files, &module, &n.setup, &n.picture, &n.service, &n.profile});
    App().gaCamParSetIndex[0][1] = kSet;
    grabber = std::make_unique<GrabberStandIn>();
    grabber->source = [this](uint32_t size) {
      return camera ? camera->VideoFrame(size) : std::vector<uint8_t>(size, 0);
    };
  }
  void TearDown() override {
    InstallNeighbours({});
    picture.reset();
    pictor.reset();
    grabber.reset();
    ResetFramesState();
    EmulatedCameraFixture::TearDown();
  }

  // Opens the grabber, connects and identifies the model; the frame
  // geometry of `width` x `height` (0: the sensor's) in the parameter set,
  // the camera state and the grabber.
  void Identified(const std::string& model, int32_t width = 0, int32_t height = 0) {
    ASSERT_EQ(module.OpenGrabber("x.cam;test/0;hpxgb.ini", 0, 100), 0);
    Connect(model);
    ASSERT_EQ(CamControl::RemoteCamera(kSet, CamControl::PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
    const auto& row = camera->Row();
    if (width == 0) width = static_cast<int32_t>(row.sensorWidth);
    if (height == 0) height = static_cast<int32_t>(row.sensorHeight);
    App().gaCamPar(kSet, CP_LineLen) = width;
    App().gaCamPar(kSet, CP_NumLin) = height;
    App().gaCamPar(kSet, CP_FrameRate) = 1000;
    Cam().glngLineLen = width;
    Cam().glngNumLin = height;
    grabber->frameSize = static_cast<uint32_t>(width * height);
  }

  // The picture control itself in place of the recording fake: made by the
  // component factory from libPictor.so, called by member name.
  void UseRealPictor() {
    QString message;
    pictor.reset(qv::platform::ComponentFactory::CreateControl("PICTORLib.Pictor", nullptr, &message));
    ASSERT_NE(pictor, nullptr) << message.toStdString();
    pictor->resize(320, 240);
    picture = std::make_unique<PictorPicture>(pictor.get());
    auto& n = *neighbours;
    InstallNeighbours(
        {&n.camera, &n.main, &n.trigger, &n.files, &module, &n.setup, picture.get(), &n.service, &n.profile});
  }

  // The camera's trace texts since the last Mark().
  std::vector<std::string> Sent() { return nvi::EmuCamera::Texts(camera->Since(mark_)); }
  void Mark() { mark_ = camera->Mark(); }
  int Count(const std::string& text) {
    int n = 0;
    for (const auto& t : Sent()) n += t == text ? 1 : 0;
    return n;
  }
  // The log lines of the grab calls since the last MarkLog() as
  // "mode/call site".
  void MarkLog() { logMark_ = App().frmLog.Lines().size(); }
  std::vector<std::string> GrabLog() const {
    std::vector<std::string> out;
    const auto& lines = App().frmLog.Lines();
    for (size_t i = logMark_; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      // "time  (nnn) text"
      const size_t at = line.find("kgrab_grab(");
      const size_t open = line.find("  (");
      if (at == std::string::npos || open == std::string::npos || open + 6 > at) continue;
      const std::string site = std::to_string(std::stoi(line.substr(open + 3, 3)));
      const size_t end = line.find("...)", at);
      out.push_back(line.substr(at + 11, end - at - 11) + "/" + site);
    }
    return out;
  }
  bool LoggedLine(const std::string& text) const {
    for (const auto& line : App().frmLog.Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  static constexpr int16_t kSet = 1;
  FrameReadoutModule module;
  std::unique_ptr<GrabberStandIn> grabber;
  std::unique_ptr<QWidget> pictor;
  std::unique_ptr<PictorPicture> picture;

 private:
  nvi::EmuCameraMark mark_;
  size_t logMark_ = 0;
};
