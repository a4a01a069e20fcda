// The trigger dialog against the emulated camera: what loading it and the
// operator's choices send.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "TriggerModule.h"
#include "TriggerState.h"
#include "dialogs/TriggerForm.h"
#include "flat/FlatApis.h"
#include "memory/MemoryPreparation.h"
#include "neighbours/Neighbours.h"
#include "params/RecordSettingsFile.h"
#include "requests/RemoteCamera.h"
#include "testing/EmulatedCameraFixture.h"

namespace {

int32_t SetParamOk(const char*, const char*, int32_t) { return 0; }

class TriggerFormEmulated : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    UseVirtualTime();
    ResetTriggerState();
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&SetParamOk));
    auto& n = *neighbours;
    InstallNeighbours({&n.camera, &n.main, &module, &n.files, &n.frames, &n.setup, &n.picture, &n.service});
    App().gaCamParSetIndex[0][1] = kSet;
    Connect("3");
    ASSERT_EQ(CamControl::RemoteCamera(kSet, CamControl::PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
  }
  void TearDown() override {
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
    ResetTriggerState();
    EmulatedCameraFixture::TearDown();
  }
  std::vector<std::string> Since(const nvi::EmuCameraMark& mark) { return nvi::EmuCamera::Texts(camera->Since(mark)); }
  static bool Holds(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // What the control word's write (238) sends now.
  std::vector<std::string> ControlWordTexts() {
    const nvi::EmuCameraMark mark = camera->Mark();
    CamControl::ApplyTrailerCount(-1, 0);
    return Since(mark);
  }

  static constexpr int16_t kSet = 1;
  TriggerModule module;
  TriggerForm& form = frmTrigger();
};

TEST_F(TriggerFormEmulated, LoadingSendsNothingAndPickingAModeSendsTheControlWordAndThePr30) {
  const std::vector<std::string> controlWord = ControlWordTexts();
  ASSERT_FALSE(controlWord.empty());
  std::ofstream(std::filesystem::path(App().gstrDataPath) / "PaRecSer.DAT", std::ios::binary)
      << "\"Recording mode: \",3\r\n\"frames after trigger: \",20\r\n\"frames before trigger: \",30\r\n";
  KGRAB::LoadRecordSettingsFile();
  ASSERT_EQ(App().gintRecordingMode, 3);
  nvi::EmuCameraMark mark = camera->Mark();
  form.Form_Load();
  EXPECT_EQ(App().gintRecordingMode, 0);
  EXPECT_EQ(form.Controls()("cmbTrigger").listIndex, 1);
  std::vector<std::string> sent = Since(mark);
  EXPECT_FALSE(Holds(sent, ":pR30"));
  for (const auto& text : controlWord) EXPECT_FALSE(Holds(sent, text)) << text;
  EXPECT_FALSE(form.recordSettingsChanged);

  mark = camera->Mark();
  form.SetListIndex("cmbTrigger", 0);
  EXPECT_EQ(App().gintRecordingMode, 5);
  EXPECT_TRUE(form.recordSettingsChanged);
  sent = Since(mark);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), ":pR30");
  for (const auto& text : controlWord) EXPECT_TRUE(Holds(sent, text)) << text;
}

TEST_F(TriggerFormEmulated, StoringTheSettingsPollsTheCameraWithTheControlsDisabled) {
  form.Form_Load();
  std::vector<bool> closeEnabled;
  form.SetRefresh([&] { closeEnabled.push_back(form.Controls()("cmdClose").enabled); });
  nvi::EmuCameraMark mark = camera->Mark();
  form.cmdStoreProfile_Click();
  std::vector<nvi::EmuCameraTraceStep> steps = camera->Since(mark);
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps[0].text, ":pfx");
  for (size_t i = 1; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].text, ":v");
    EXPECT_GE(steps[i].pauseNs, 200 * nvi::kNsPerMs) << i;
  }
  EXPECT_EQ(closeEnabled.front(), false);
  EXPECT_EQ(closeEnabled.back(), true);
  EXPECT_TRUE(form.Controls()("cmbTrigger").enabled);
  // A silent camera: at most 16 polls, and the controls come back.
  nvi::EmuCameraFaults faults = camera->Faults();
  faults.silent = true;
  camera->SetFaults(faults);
  mark = camera->Mark();
  form.cmdStoreProfile_Click();
  steps = camera->Since(mark);
  const auto polls = std::count_if(steps.begin(), steps.end(), [](const auto& s) { return s.text == ":v"; });
  EXPECT_GE(polls, 1);
  EXPECT_LE(polls, 16);
  EXPECT_TRUE(form.Controls()("cmdClose").enabled);
  form.SetRefresh({});
}

TEST_F(TriggerFormEmulated, ThePowerOnBoxSendsItsValue) {
  form.Form_Load();
  const nvi::EmuCameraMark mark = camera->Mark();
  form.SetCheck("chkPowerOnRecording", 1);
  EXPECT_EQ(Since(mark), std::vector<std::string>{":x01"});
}

}  // namespace
