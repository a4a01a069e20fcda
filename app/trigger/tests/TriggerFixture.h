#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <memory>
#include <string>

#include "CamControlServices.h"
#include "AppState.h"
#include "CamState.h"
#include "frames/FrameRanges.h"
#include "state/ImageGeometry.h"
#include "TriggerModule.h"
#include "TriggerState.h"
#include "neighbours/Neighbours.h"
#include "testing/CamFixture.h"
#include "testing/FakeForm.h"

// Test equipment: each case starts from fresh application, camera and
// trigger states, with the real camera control and trigger module among
// recording neighbours for the rest.
class TriggerFixture : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    ResetTriggerState();
    auto& n = *neighbours;
    InstallNeighbours({&camera, &n.main, &module, &n.files, &n.frames, &n.setup, &n.picture, &n.service});
  }
  void TearDown() override {
    ResetTriggerState();
    CamFixture::TearDown();
  }

  std::vector<std::string>& Calls() { return neighbours->log.calls; }
  bool Called(const std::string& call) const {
    for (const auto& c : neighbours->log.calls)
      if (c == call) return true;
    return false;
  }

  // A type 7 camera with firmware that has every option the dialog shows:
  // standby, SD card, power-on recording, sequences and the external
  // trigger.
  static void CameraWithEveryOption() {
    auto& vers = Cam().CamVers;
    vers.CameraType = 7;
    vers.dblVersion3 = 2.0;
    vers.dblVersion2 = 4.7;
    vers.bolOptionSB = vers.bolOptionSD = vers.bolOptionPR = -1;
    vers.bolMultiSequence = -1;
    vers.bolExternalTriggerAvailable = -1;
    // Its sensor, its frame, and the steps and limits of its image trigger.
    using namespace CamControl;
    AccessImageWidth(GEOMETRY_MAXIMUM, 1280);
    AccessImageHeight(GEOMETRY_MAXIMUM, 1024);
    AccessImageWidth(GEOMETRY_PIXELS, 1280);
    AccessImageHeight(GEOMETRY_PIXELS, 1024);
    AccessImagePar4(GEOMETRY_STEPS, 1, 1);
    Cam().glngColumnUnit = 10;
    Cam().glngGlintraMaxArea = 20480;
    Cam().glngGlintraAreaUnit = 10;
    App().gaCamPar(KGRAB::GetCamParSetBase(), CP_LineLen) = 1280;
    App().gaCamPar(KGRAB::GetCamParSetBase(), CP_NumLin) = 1024;
  }

  CamControlServices camera;
  TriggerModule module;
};

// A loaded form with a window of named controls, for procedures that reach
// other forms' controls by name.
class WidgetStandIn : public FakeForm {
 public:
  explicit WidgetStandIn(const std::string& name) : FakeForm(name) { window.setObjectName(QString::fromStdString(name)); }
  QWidget* Widget() override { return &window; }
  template <typename T>
  T* Add(const char* name, const QString& text = {}) {
    auto* control = new T(&window);
    control->setObjectName(name);
    if constexpr (std::is_same_v<T, QLabel> || std::is_same_v<T, QLineEdit>) control->setText(text);
    return control;
  }
  QWidget window;
};
